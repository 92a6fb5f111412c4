#include "Ambiente.h"
#include "EnumeradorLista.h"
#include "Principal.h"
#include "RoteiroDialogos.h"

#include "backup/ArquivoTrabalhoBackup.h"
#include "backup/ModuloBackup.h"
#include "backup/RelogioBackup.h"
#include "backup/TConfigBackupForm1.h"
#include "data/ArquivoIni.h"
#include "data/Caminhos.h"
#include "data/MD.h"
#include "data/SenhaProtegida.h"
#include "db/Connection.h"
#include "shell/Complementos.h"
#include "shell/TMensagemEsperaForm1.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>

namespace {

const QStringList kMaquinas = {QStringLiteral("CAIXA:192.168.0.10"),
                               QStringLiteral("ESCRITORIO:192.168.0.11")};
// Monday 14/12/2026.
const QDate kSegunda(2026, 12, 14);

QString campo(const char* nome) {
    db::Table& t = MD->TbConfigBackup;
    t.refresh();
    return t.isEmpty() ? QStringLiteral("<sem linha>")
                       : t.fieldByName(QLatin1String(nome)).asString();
}

void guarda(std::initializer_list<std::pair<const char*, QString>> valores) {
    db::Table& t = MD->TbConfigBackup;
    t.open();
    t.edit();
    for (const auto& [nome, valor] : valores)
        t.fieldByName(QLatin1String(nome)).setString(valor);
    t.post();
}

int linhas() {
    QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM ConfigBackup"),
                db::Connection::database(kAliasRavelo));
    return q.next() ? q.value(0).toInt() : -1;
}

// A fresh database, a main area, answered boxes and an enumerator that finds
// the given machines.
class Cenario {
public:
    Cenario() {
        amb.abreMD();
        defineAreaPrincipal(&area);
        area.resize(900, 700);
        area.show();
        QApplication::setActiveWindow(&area);
        ativa = QTest::qWaitForWindowActive(&area);
        TConfigBackupForm1::defineFabricaEnumerador([this](QObject* dono) {
            auto* e = new EnumeradorLista(dono, kMaquinas);
            enumerador = e;
            return e;
        });
    }
    ~Cenario() {
        if (ConfigBackupForm1)
            ConfigBackupForm1->fecha();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TConfigBackupForm1::defineFabricaEnumerador({});
        defineAreaPrincipal(nullptr);
        relogiobackup::define({});
    }
    TConfigBackupForm1* abre() {
        abreJanela(ConfigBackupForm1);
        QCoreApplication::processEvents();
        return ConfigBackupForm1;
    }
    // The built tool in the EXE folder with its digest, run with this settings file.
    void instalaFerramenta() {
        QDir().mkpath(caminhos::exe());
        const QString destino = arquivoComplemento(Complemento::Backup);
        QFile::remove(destino);
        QVERIFY(QFile::copy(QStringLiteral(RAVELO_BACKUPRAVELO), destino));
        amb.define(QStringLiteral("Digest/BackupRavelo"), digestSha256(destino));
        qputenv("RAVELO_CONFIG", amb.arquivoConfiguracao().toUtf8());
    }

    Ambiente amb;
    QMdiArea area;
    bool ativa = false;
    RoteiroDialogos roteiro;
    QPointer<EnumeradorLista> enumerador;
};

} // namespace

class TesteJanelaBackup : public QObject {
    Q_OBJECT
private slots:
    // Show: boxes from the stored row (the password revealed, masked), the
    // found machines offered, the typed machine kept, focus in the first box.
    void mostra() {
        Cenario c;
        guarda({{"SalvarHost", QStringLiteral("PRÓPRIO")},
                {"UsuarioHost", QStringLiteral("ravelo")},
                {"SenhaHost", senhaprotegida::protege(QStringLiteral("s3gr3d0"))},
                {"Host", QStringLiteral("ftp.ravelo.com.br")},
                {"DiretorioHost", QStringLiteral("copias")},
                {"MaquinaRespBackup", QStringLiteral("SERVIDOR")},
                {"FrequenciaBackup", QStringLiteral("SEXTA")},
                {"HoraBackup", QStringLiteral("18:30")}});
        QVERIFY(c.ativa);
        TConfigBackupForm1* w = c.abre();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Configura Backup"));
        QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("PRÓPRIO"));
        QCOMPARE(w->Edit1->text(), QStringLiteral("ravelo"));
        QCOMPARE(w->Edit2->text(), QStringLiteral("s3gr3d0"));
        QCOMPARE(w->Edit2->echoMode(), QLineEdit::Password);
        QCOMPARE(w->Edit3->text(), QStringLiteral("ftp.ravelo.com.br"));
        QCOMPARE(w->Edit4->text(), QStringLiteral("copias"));
        QCOMPARE(w->MaskEdit1->displayText(), QStringLiteral("18:30"));
        QCOMPARE(w->ComboBox3->currentText(), QStringLiteral("SEXTA"));
        QCOMPARE(w->ComboBox2->currentText(), QStringLiteral("SERVIDOR"));
        QStringList itens;
        for (int i = 0; i < w->ComboBox2->count(); ++i)
            itens << w->ComboBox2->itemText(i);
        QCOMPARE(itens, QStringList({QStringLiteral("CAIXA"), QStringLiteral("ESCRITORIO")}));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->ComboBox1));
        QVERIFY(!MensagemEsperaForm1);
        QCOMPARE(c.enumerador->buscas, 1);
        QStringList frequencias;
        for (int i = 0; i < w->ComboBox3->count(); ++i)
            frequencias << w->ComboBox3->itemText(i);
        QCOMPARE(frequencias, QStringList({"TODO DIA", "SEGUNDA", "TERÇA", "QUARTA", "QUINTA",
                                           "SEXTA", "SÁBADO"}));
    }

    void mostraTabelaVazia() {
        Cenario c;
        TConfigBackupForm1* w = c.abre();
        for (QLineEdit* e : {w->Edit1, w->Edit2, w->Edit3, w->Edit4})
            QCOMPARE(e->text(), QString());
        QCOMPARE(w->MaskEdit1->displayText(), QStringLiteral("__:__"));
        QCOMPARE(w->ComboBox2->count(), 2);
        QCOMPARE(linhas(), 0);
    }

    // "&Gravar" into an empty table creates the row; "NENHUM" clears the host
    // fields; "PRÓPRIO" stores what the boxes hold, the password protected; a
    // blank time box stores an empty time.
    void grava() {
        Cenario c;
        TConfigBackupForm1* w = c.abre();
        // Typed and left like a choice from the list: the host boxes are
        // refilled from the (empty) stored row, then typed.
        w->ComboBox1->setFocus();
        w->ComboBox1->setEditText(QStringLiteral("PRÓPRIO"));
        w->Edit1->setText(QStringLiteral("perdido"));
        w->Edit1->setFocus();
        QCOMPARE(w->Edit1->text(), QString());
        w->Edit1->setText(QStringLiteral("usuario"));
        w->Edit2->setText(QStringLiteral("senha secreta"));
        w->Edit3->setText(QStringLiteral("sftp://copias.ravelo.com.br"));
        w->Edit4->setText(QStringLiteral("/srv/ravelo"));
        w->ComboBox2->setEditText(QStringLiteral("CAIXA"));
        w->ComboBox3->setEditText(QStringLiteral("TODO DIA"));
        w->MaskEdit1->setFocus();
        QTest::keyClick(w->MaskEdit1, Qt::Key_Home);
        QTest::keyClicks(w->MaskEdit1, QStringLiteral("1805"));
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        QCOMPARE(c.roteiro.caixas.size(), 0);
        QCOMPARE(linhas(), 1);
        QCOMPARE(campo("SalvarHost"), QStringLiteral("PRÓPRIO"));
        QCOMPARE(campo("UsuarioHost"), QStringLiteral("usuario"));
        QVERIFY(senhaprotegida::protegida(campo("SenhaHost")));
        QCOMPARE(senhaprotegida::revela(campo("SenhaHost")), QStringLiteral("senha secreta"));
        QCOMPARE(campo("Host"), QStringLiteral("sftp://copias.ravelo.com.br"));
        QCOMPARE(campo("DiretorioHost"), QStringLiteral("/srv/ravelo"));
        QCOMPARE(campo("MaquinaRespBackup"), QStringLiteral("CAIXA"));
        QCOMPARE(campo("FrequenciaBackup"), QStringLiteral("TODO DIA"));
        QCOMPARE(campo("HoraBackup"), QStringLiteral("18:05:00"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->ComboBox1));

        // "NENHUM" chosen in the list: the boxes empty; saved: the host fields too.
        w->ComboBox1->setCurrentIndex(-1);
        QTest::keyClick(w->ComboBox1, Qt::Key_Down);
        w->ComboBox1->setCurrentIndex(0);
        emit w->ComboBox1->activated(0);
        for (QLineEdit* e : {w->Edit1, w->Edit2, w->Edit3, w->Edit4})
            QCOMPARE(e->text(), QString());
        w->MaskEdit1->clear();
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        QCOMPARE(linhas(), 1);
        QCOMPARE(campo("SalvarHost"), QStringLiteral("NENHUM"));
        for (const char* f : {"UsuarioHost", "SenhaHost", "Host", "DiretorioHost", "HoraBackup"})
            QCOMPARE(campo(f), QString());

        // "PRÓPRIO" chosen again refills the boxes from the stored (now empty) row.
        w->Edit1->setText(QStringLiteral("digitado"));
        w->ComboBox1->setCurrentIndex(1);
        emit w->ComboBox1->activated(1);
        QCOMPARE(w->Edit1->text(), QString());
    }

    // A time the field refuses (half typed, 25 hours): the error is shown and
    // the stored row stays as it was.
    void horaInvalida_data() {
        QTest::addColumn<QString>("digitado");
        QTest::newRow("incompleta") << "18";
        QTest::newRow("25 horas") << "2500";
        QTest::newRow("60 minutos") << "1060";
    }
    void horaInvalida() {
        QFETCH(QString, digitado);
        Cenario c;
        guarda({{"FrequenciaBackup", QStringLiteral("SEXTA")},
                {"HoraBackup", QStringLiteral("09:00")}});
        TConfigBackupForm1* w = c.abre();
        w->ComboBox3->setEditText(QStringLiteral("SEGUNDA"));
        w->MaskEdit1->clear();
        w->MaskEdit1->setFocus();
        QTest::keyClick(w->MaskEdit1, Qt::Key_Home);
        QTest::keyClicks(w->MaskEdit1, digitado);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        QCOMPARE(c.roteiro.textos(QStringLiteral("erro")).size(), 1);
        QCOMPARE(campo("FrequenciaBackup"), QStringLiteral("SEXTA"));
        QCOMPARE(campo("HoraBackup"), QStringLiteral("09:00:00"));
    }

    void exclui() {
        Cenario c;
        TConfigBackupForm1* w = c.abre();
        // Empty table: the question is asked, then nothing happens.
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(c.roteiro.textos(QStringLiteral("confirma")),
                 QStringList{QStringLiteral("Confirma a Exclusão do Registro?")});
        QCOMPARE(c.enumerador->buscas, 1);

        guarda({{"SalvarHost", QStringLiteral("NENHUM")},
                {"FrequenciaBackup", QStringLiteral("TODO DIA")}});
        c.roteiro.responde({false});
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(linhas(), 1);

        w->Edit1->setText(QStringLiteral("resto"));
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(linhas(), 0);
        // Shown again: boxes empty, network searched again.
        QCOMPARE(w->Edit1->text(), QString());
        QCOMPARE(w->ComboBox3->currentText(), QString());
        QCOMPARE(c.enumerador->buscas, 2);
        QCOMPARE(w->ComboBox2->count(), 2);
    }

    // A successful run on a Monday leaves DataBackup on Tuesday; the job
    // came from the stored row, the password left the job file afterwards
    // and a "Host" section of an earlier run stays.
    void fazBackup() {
        Cenario c;
        c.instalaFerramenta();
        relogiobackup::define([] { return QDateTime(kSegunda, QTime(17, 45)); });
        QDir().mkpath(caminhos::backup());
        trabalhobackup::gravaTrabalho(
            caminhos::configBackupIni(), QStringLiteral("/antigo"),
            trabalhobackup::DadosHost{"antigo", "x", "ftp.antigo.com.br", "d"});
        trabalhobackup::removeSenha(caminhos::configBackupIni());
        guarda({{"SalvarHost", QStringLiteral("NENHUM")},
                {"FrequenciaBackup", QStringLiteral("TODO DIA")}});
        TConfigBackupForm1* w = c.abre();
        w->ComboBox1->setEditText(QStringLiteral("PRÓPRIO")); // not saved: not in the job
        w->Edit3->setText(QStringLiteral("127.0.0.1:9"));
        QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
        QVERIFY2(c.roteiro.caixas.isEmpty(), qPrintable(c.roteiro.ultimo()));
        QCOMPARE(campo("DataBackup"), QStringLiteral("15/12/2026"));
        const ArquivoIni ini =
            ArquivoIni::le(caminhos::configBackupIni(), ArquivoIni::Codificacao::Utf8);
        QCOMPARE(ini.valor("BackupRealizado", "Resultado"), QStringLiteral("S"));
        QCOMPARE(ini.valor("BancoDados", "diretorio"), c.amb.pastaBanco());
        QCOMPARE(ini.valor("Host", "host"), QStringLiteral("ftp.antigo.com.br"));
        QVERIFY(QFile::exists(caminhos::backup() + QLatin1Char('/') +
                              ini.valor("BackupRealizado", "Arquivo")));
    }

    // "PRÓPRIO" stored with a password kept in clear by an older version: the
    // job gets it unchanged; the host does not answer, so the result is "N"
    // and DataBackup stays. No password is left in the file.
    void backupFalho() {
        Cenario c;
        c.instalaFerramenta();
        relogiobackup::define([] { return QDateTime(kSegunda, QTime(17, 45)); });
        guarda({{"SalvarHost", QStringLiteral("PRÓPRIO")},
                {"UsuarioHost", QStringLiteral("ravelo")},
                {"SenhaHost", QStringLiteral("clara antiga")},
                {"Host", QStringLiteral("127.0.0.1:9")},
                {"DiretorioHost", QStringLiteral("copias")},
                {"DataBackup", QStringLiteral("10/12/2026")}});
        TConfigBackupForm1* w = c.abre();
        QCOMPARE(w->Edit2->text(), QStringLiteral("clara antiga"));
        QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
        QCOMPARE(campo("DataBackup"), QStringLiteral("10/12/2026"));
        const ArquivoIni ini =
            ArquivoIni::le(caminhos::configBackupIni(), ArquivoIni::Codificacao::Utf8);
        QCOMPARE(ini.valor("BackupRealizado", "Resultado"), QStringLiteral("N"));
        QCOMPARE(ini.valor("Host", "usuario"), QStringLiteral("ravelo"));
        QVERIFY(!ini.contem("Host", "senha"));
        QVERIFY(!QFile(caminhos::configBackupIni()).readAll().contains("clara antiga"));

        // After the next "&Gravar" the password is stored protected.
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        QVERIFY(senhaprotegida::protegida(campo("SenhaHost")));
    }

    // No tool and no download server: the wait message shows, nothing runs,
    // and a success of an earlier run is not taken for this one.
    void semFerramenta() {
        Cenario c;
        relogiobackup::define([] { return QDateTime(kSegunda, QTime(17, 45)); });
        QDir().mkpath(caminhos::backup());
        trabalhobackup::gravaResultado(caminhos::configBackupIni(), true, {}, {});
        guarda({{"SalvarHost", QStringLiteral("NENHUM")},
                {"DataBackup", QStringLiteral("10/12/2026")}});
        TConfigBackupForm1* w = c.abre();
        bool esperaMostrada = false;
        QTimer vigia;
        connect(&vigia, &QTimer::timeout, [&] { esperaMostrada |= bool(MensagemEsperaForm1); });
        vigia.start(1);
        QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
        QVERIFY(esperaMostrada);
        QVERIFY(!MensagemEsperaForm1);
        QVERIFY(!QFile::exists(arquivoComplemento(Complemento::Backup)));
        QCOMPARE(campo("DataBackup"), QStringLiteral("10/12/2026"));
    }

    // Tree position 4 opens the window, and brings it to the front when open.
    void posicaoNaArvore() {
        Cenario c;
        registraModuloBackup();
        const EntradaModulo* m = moduloDaPosicao(4);
        QVERIFY(m);
        QCOMPARE(m->janelaAberta(), nullptr);
        m->abre();
        QVERIFY(ConfigBackupForm1);
        TConfigBackupForm1* w = ConfigBackupForm1;
        QCOMPARE(m->janelaAberta(), w->janela());
        m->abre();
        QCOMPARE(ConfigBackupForm1, w);
        QCOMPARE(c.enumerador->buscas, 1);
    }

    // Esc while the network is still searched does not close the window (the
    // search ends within its limit); afterwards Esc closes it.
    void escDuranteABusca() {
        Cenario c;
        TConfigBackupForm1::defineFabricaEnumerador(
            [](QObject* dono) { return new EnumeradorLista(dono, kMaquinas, 400); });
        bool tentou = false;
        QTimer::singleShot(100, [&tentou] {
            if (ConfigBackupForm1) {
                QTest::keyClick(ConfigBackupForm1, Qt::Key_Escape);
                tentou = true;
            }
        });
        TConfigBackupForm1* w = c.abre();
        QVERIFY(tentou);
        QCOMPARE(ConfigBackupForm1, w);
        QCOMPARE(w->ComboBox2->count(), 2);
        QVERIFY(!MensagemEsperaForm1);
        QTest::keyClick(w, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!ConfigBackupForm1);
    }

    void fechaComEsc() {
        Cenario c;
        TConfigBackupForm1* w = c.abre();
        w->ComboBox1->setFocus();
        QTest::keyClick(w->ComboBox1, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!ConfigBackupForm1);
    }
};

RAVELO_TEST_MAIN(TesteJanelaBackup)
#include "tst_backup_janela.moc"
