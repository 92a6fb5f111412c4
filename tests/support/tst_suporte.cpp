#include "Arquivos.h"
#include "CapturaUrls.h"
#include "CenarioJanelas.h"
#include "Principal.h"
#include "ServidorHttp.h"

#include "app/Modulos.h"
#include "data/Caminhos.h"
#include "shell/Complementos.h"
#include "shell/JanelaModulo.h"
#include "shell/TMensagemEsperaForm1.h"
#include "support/TSuporteTecnicoForm1.h"
#include "ui/Icone.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

namespace {

const QString kDownload = QStringLiteral("/Complementos/Aplicativos/TeamViewer_Setup");

// The installer's stand-in: each start adds a line to a mark in its own
// folder (its working folder).
const QByteArray kInstalador = "#!/bin/sh\necho rodou >> marca.txt\n";

QString marca() {
    return caminhos::exe() + QStringLiteral("/marca.txt");
}

// Starts recorded by the stand-in so far.
int partidas() {
    QFile f(marca());
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
}

// Counts the wait-message windows shown and freed.
class ObservaEspera : public QObject {
public:
    ObservaEspera() { qApp->installEventFilter(this); }
    ~ObservaEspera() override { qApp->removeEventFilter(this); }
    int mostradas = 0;
    int liberadas = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && qobject_cast<TMensagemEsperaForm1*>(o)) {
            ++mostradas;
            connect(o, &QObject::destroyed, this, [this] { ++liberadas; });
        }
        return false;
    }
};

// The window scenario with a download server.
struct Cenario : CenarioJanelas {
    ServidorHttp servidor;
    Cenario() : CenarioJanelas(QSize(800, 600)) {
        amb.define(QStringLiteral("Download/Base"), servidor.base());
        amb.define(QStringLiteral("Download/TempoLimiteMs"), QStringLiteral("1500"));
        amb.define(QStringLiteral("Digest/TeamViewer_Setup"), sha256(kInstalador));
        QDir().mkpath(caminhos::exe());
        registraModulos();
    }
    // The windows go before their server.
    ~Cenario() { fechaJanelas(); }
    TSuporteTecnicoForm1* abre() {
        moduloDaPosicao(5)->abre();
        QCoreApplication::processEvents();
        return SuporteTecnicoForm1;
    }
    void instala() {
        QFile f(arquivoComplemento(Complemento::TeamViewer));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kInstalador);
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
};

bool negrito(const QWidget* w) {
    return w->font().bold();
}

QColor cor(const QLabel* l) {
    return l->palette().color(QPalette::WindowText);
}

} // namespace

class TesteSuporte : public QObject {
    Q_OBJECT
private slots:
    void janela() {
        Cenario c;
        TSuporteTecnicoForm1* f = c.abre();
        QVERIFY(f);
        QCOMPARE(moduloDaPosicao(5)->janelaAberta(), f->janela());
        QCOMPARE(f->windowTitle(), QStringLiteral("Suporte Técnico"));
        // The designed client area, one line taller for the support address,
        // wider only when the system's face needs it.
        QVERIFY(f->height() > 137);
        QCOMPARE(f->height(), f->SpeedButton1->geometry().bottom() + 5);
        QVERIFY(f->width() >= 207);
        int precisa = 0;
        for (QLabel* l :
             {f->Label1, f->Label2, f->Label3, f->Label4, f->Label5, f->EnderecoEmail}) {
            const int texto = l->fontMetrics().horizontalAdvance(l->text());
            QVERIFY2(texto <= l->width(), qPrintable(l->text()));
            precisa = qMax(precisa, texto + 16);
        }
        if (precisa <= 207)
            QCOMPARE(f->width(), 207);
        QCOMPARE(f->janela()->pos(), QPoint(5, 5));
        QVERIFY(f->findChildren<QMenuBar*>().isEmpty());

        struct Rotulo {
            QLabel* label;
            const char* texto;
            QColor cor;
            bool negrito;
        };
        const QColor preto = f->palette().color(QPalette::WindowText);
        for (const Rotulo& r :
             {Rotulo{f->Label1, "Suporte Técnico", Qt::blue, false},
              Rotulo{f->Label2, "Segunda à Sexta-Feira", Qt::red, false},
              Rotulo{f->Label3, "das 9h às 12h e das 14h às 17h", Qt::red, true},
              Rotulo{f->Label4, "Tel.: 2804-5517", Qt::blue, false},
              Rotulo{f->Label5, "Clique aqui para enviar um e-mail", preto, true}}) {
            QCOMPARE(r.label->text(), QString::fromUtf8(r.texto));
            QCOMPARE(cor(r.label), r.cor);
            QCOMPARE(negrito(r.label), r.negrito);
            QCOMPARE(r.label->alignment(), Qt::AlignCenter);
            QCOMPARE(r.label->width(), f->Bevel2->width());
            QVERIFY(f->Bevel2->geometry().contains(r.label->geometry()));
        }
        QCOMPARE(f->Label5->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(f->SpeedButton1->text(), QStringLiteral("Conexão Remota"));
        QVERIFY(f->SpeedButton1->isFlat());
        QVERIFY(negrito(f->SpeedButton1));
        QVERIFY(f->SpeedButton1->geometry().top() > f->Bevel2->geometry().bottom());
        QVERIFY(f->rect().contains(f->SpeedButton1->geometry()));

        // The frame shows the application's icon.
        QCOMPARE(f->janela()->windowIcon().pixmap(16).toImage(),
                 iconeRavelo().pixmap(16).toImage());

        // Esc does nothing here; the close box closes and empties the reference.
        QTest::keyClick(f, Qt::Key_Escape);
        QTest::keyClick(f->Label5, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QCOMPARE(SuporteTecnicoForm1, f);
        f->janela()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!SuporteTecnicoForm1);
        QVERIFY(moduloDaPosicao(5)->janelaAberta() == nullptr);
    }

    // The link hands "mailto:" and the support address to the desktop; the
    // other labels are not links. The address stands in the window, under
    // the link, and can be selected with the mouse.
    void email() {
        Cenario c;
        CapturaUrls correio(QStringLiteral("mailto"));
        c.amb.define(QStringLiteral("Suporte/Email"), QStringLiteral("atendimento@exemplo.com.br"));
        TSuporteTecnicoForm1* f = c.abre();
        QTest::mouseClick(f->Label4, Qt::LeftButton);
        QTest::mouseClick(f->Label5, Qt::RightButton);
        QVERIFY(correio.abertos.isEmpty());
        QTest::mouseClick(f->Label5, Qt::LeftButton);
        QCOMPARE(correio.abertos,
                 QList<QUrl>{QUrl(QStringLiteral("mailto:atendimento@exemplo.com.br"))});
        QVERIFY(c.roteiro.caixas.isEmpty());

        QCOMPARE(f->EnderecoEmail->text(), QStringLiteral("atendimento@exemplo.com.br"));
        QVERIFY(f->EnderecoEmail->isVisible());
        QVERIFY(f->EnderecoEmail->geometry().top() >= f->Label5->geometry().bottom());
        QVERIFY(f->Bevel2->geometry().contains(f->EnderecoEmail->geometry()));
        QTest::mouseDClick(f->EnderecoEmail, Qt::LeftButton, {}, f->EnderecoEmail->rect().center());
        QVERIFY(f->EnderecoEmail->hasSelectedText());
        QVERIFY2(
            QStringLiteral("atendimento@exemplo.com.br").contains(f->EnderecoEmail->selectedText()),
            qPrintable(f->EnderecoEmail->selectedText()));
    }

    // No mail program can be opened (the desktop has none for "mailto:"):
    // the user is told, with the address to write to.
    void emailSemPrograma() {
        Cenario c;
        c.amb.define(QStringLiteral("Suporte/Email"), QStringLiteral("atendimento@exemplo.com.br"));
        TSuporteTecnicoForm1* f = c.abre();
        QTest::mouseClick(f->Label5, Qt::LeftButton);
        QCOMPARE(c.roteiro.caixas.size(), 1);
        const QString texto = c.roteiro.ultimo();
        QVERIFY2(texto.startsWith(QStringLiteral("Não foi possível abrir o programa de e-mail")),
                 qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("atendimento@exemplo.com.br")), qPrintable(texto));
    }

    // The installer already there starts at once, without the wait window
    // and without asking the server.
    void instaladorPresente() {
        Cenario c;
        ObservaEspera espera;
        c.instala();
        TSuporteTecnicoForm1* f = c.abre();
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(partidas(), 1, 10000);
        QCOMPARE(espera.mostradas, 0);
        QVERIFY(c.servidor.pedidos.isEmpty());
        QVERIFY(c.roteiro.caixas.isEmpty());
    }

    // Missing: fetched under the wait window, then started when its digest is
    // right. What fails (a tampered file, nothing on the server, a transfer
    // cut or stalled) starts nothing, tells the user why, leaves no file, and
    // the next press fetches again. A good copy stays for later presses.
    void instaladorAusente_data() {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<bool>("parte");
        QTest::addColumn<QStringList>("aviso"); // what the message says, in order
        const QStringList naoBaixou{"Não foi possível baixar o instalador da Conexão Remota"};
        QTest::newRow("baixado") << "normal" << true << QStringList{};
        QTest::newRow("adulterado no servidor")
            << "adulterado" << false
            << QStringList{"O instalador da Conexão Remota não confere", "apagado",
                           "SHA-256 esperado: " + sha256(kInstalador)};
        QTest::newRow("ausente no servidor")
            << "ausente" << false << (naoBaixou + QStringList{"404"});
        QTest::newRow("conexao cortada") << "corta" << false << naoBaixou;
        QTest::newRow("servidor parado") << "trava" << false << (naoBaixou + QStringList{"Tempo"});
    }
    void instaladorAusente() {
        QFETCH(QString, caso);
        QFETCH(bool, parte);
        QFETCH(QStringList, aviso);
        Cenario c;
        c.amb.define(QStringLiteral("Download/Conexao"), QStringLiteral("sim"));
        ObservaEspera espera;
        if (caso == QLatin1String("normal"))
            c.servidor.publica(kDownload, kInstalador);
        else if (caso == QLatin1String("adulterado"))
            c.servidor.publica(kDownload, kInstalador + "echo mais >> marca.txt\n");
        else if (caso == QLatin1String("corta"))
            c.servidor.publica(kDownload, kInstalador, ServidorHttp::Modo::Corta);
        else if (caso == QLatin1String("trava"))
            c.servidor.publica(kDownload, kInstalador, ServidorHttp::Modo::Trava);
        TSuporteTecnicoForm1* f = c.abre();

        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        QCOMPARE(c.servidor.pedidos, QStringList{kDownload});
        QCOMPARE(espera.mostradas, 1);
        QCOMPARE(espera.liberadas, 1);
        QVERIFY(!MensagemEsperaForm1);
        if (parte) {
            QTRY_COMPARE_WITH_TIMEOUT(partidas(), 1, 10000);
            QVERIFY(QFile::exists(arquivoComplemento(Complemento::TeamViewer)));
        } else {
            QTest::qWait(500); // a wrongly started installer would have left its mark by now
            QCOMPARE(partidas(), 0);
            QVERIFY(!QFile::exists(arquivoComplemento(Complemento::TeamViewer)));
        }
        if (aviso.isEmpty()) {
            QVERIFY(c.roteiro.caixas.isEmpty());
        } else {
            QCOMPARE(c.roteiro.caixas.size(), 1);
            const QString texto = c.roteiro.ultimo();
            qsizetype desde = 0;
            for (const QString& parte : aviso) {
                desde = texto.indexOf(parte, desde);
                QVERIFY2(desde >= 0, qPrintable(parte + QStringLiteral(" | ") + texto));
            }
        }

        // The next press: a good copy starts without fetching; otherwise the
        // fetch is tried again.
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        if (parte) {
            QTRY_COMPARE_WITH_TIMEOUT(partidas(), 2, 10000);
            QCOMPARE(c.servidor.pedidos.size(), 1);
            QCOMPARE(espera.mostradas, 1);
        } else {
            QCOMPARE(c.servidor.pedidos, (QStringList{kDownload, kDownload}));
            QCOMPARE(espera.mostradas, 2);
            QCOMPARE(espera.liberadas, 2);
        }
    }

    // Off-line: the user is told the computer has no Internet connection,
    // with the download's own report after it.
    void semInternet() {
        Cenario c;
        ObservaEspera espera;
        c.amb.define(QStringLiteral("Download/Conexao"), QStringLiteral("nao"));
        c.amb.define(QStringLiteral("Download/Base"), QStringLiteral("http://127.0.0.1:9"));
        TSuporteTecnicoForm1* f = c.abre();
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        QCOMPARE(espera.mostradas, 1);
        QCOMPARE(partidas(), 0);
        QCOMPARE(c.roteiro.caixas.size(), 1);
        const QString texto = c.roteiro.ultimo();
        QVERIFY2(
            texto.startsWith(QStringLiteral("Este computador está sem conexão com a Internet")),
            qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("127.0.0.1:9")), qPrintable(texto));
    }

    // No digest configured (a fresh installation): nothing could ever start,
    // so nothing is fetched or started, and the user is told which setting
    // is missing and where. A file already there is not run either.
    void semDigest_data() {
        QTest::addColumn<bool>("presente");
        QTest::newRow("instalador ausente") << false;
        QTest::newRow("instalador presente") << true;
    }
    void semDigest() {
        QFETCH(bool, presente);
        Cenario c;
        ObservaEspera espera;
        c.amb.define(QStringLiteral("Digest/TeamViewer_Setup"), QString());
        c.servidor.publica(kDownload, kInstalador);
        if (presente)
            c.instala();
        TSuporteTecnicoForm1* f = c.abre();
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        QTest::qWait(300); // a wrongly started installer would have left its mark by now
        QCOMPARE(partidas(), 0);
        QVERIFY(c.servidor.pedidos.isEmpty());
        QCOMPARE(espera.mostradas, 0);
        QCOMPARE(c.roteiro.caixas.size(), 1);
        const QString texto = c.roteiro.ultimo();
        QVERIFY2(texto.startsWith(QStringLiteral("A Conexão Remota não pode ser iniciada")),
                 qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("Digest/TeamViewer_Setup")) &&
                     texto.contains(c.amb.arquivoConfiguracao()),
                 qPrintable(texto));
    }

    // Presses while the fetch runs are refused (one fetch, one wait window
    // released once), and so is closing the window whose press is still
    // running; both work again once the fetch has ended.
    void pressaoDuranteABusca() {
        Cenario c;
        ObservaEspera espera;
        c.servidor.publica(kDownload, kInstalador, ServidorHttp::Modo::Trava);
        TSuporteTecnicoForm1* f = c.abre();
        bool duranteBusca = false;
        QTimer::singleShot(300, f, [&] {
            duranteBusca = TSuporteTecnicoForm1::buscandoInstalador();
            QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
            QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
            f->janela()->close();
        });
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        QVERIFY(duranteBusca);
        QCOMPARE(c.servidor.pedidos, QStringList{kDownload});
        QCOMPARE(espera.mostradas, 1);
        QCOMPARE(espera.liberadas, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(SuporteTecnicoForm1, f);
        QVERIFY(!TSuporteTecnicoForm1::buscandoInstalador());

        c.servidor.publica(kDownload, kInstalador);
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(partidas(), 1, 10000);
        QCOMPARE(c.servidor.pedidos.size(), 2);
        f->janela()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!SuporteTecnicoForm1);
    }
};

RAVELO_TEST_MAIN(TesteSuporte)
#include "tst_suporte.moc"
