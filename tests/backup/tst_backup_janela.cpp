#include "CenarioJanelas.h"
#include "EnumeradorLista.h"
#include "MontagemTmpfs.h"
#include "Principal.h"
#include "ServidorFtp.h"

#include "app/Modulos.h"
#include "backup/ArquivoTrabalhoBackup.h"
#include "backup/CopiasLocais.h"
#include "backup/LembreteBackup.h"
#include "backup/RelogioBackup.h"
#include "backup/TConfigBackupForm1.h"
#include "data/ArquivoIni.h"
#include "data/Caminhos.h"
#include "data/Configuracao.h"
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
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTimer>

#include <csignal>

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

void insereCliente(const QString& nome) {
    QSqlQuery q(db::Connection::database(kAliasRavelo));
    q.prepare(QStringLiteral("INSERT INTO CadClientes (Nome) VALUES (?)"));
    q.addBindValue(nome);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

QStringList clientes() {
    QStringList nomes;
    QSqlQuery q(QStringLiteral("SELECT Nome FROM CadClientes ORDER BY CodCliente"),
                db::Connection::database(kAliasRavelo));
    while (q.next())
        nomes << q.value(0).toString();
    return nomes;
}

ArquivoIni trabalho() {
    return ArquivoIni::le(caminhos::configBackupIni(), ArquivoIni::Codificacao::Utf8);
}

QStringList copias() {
    QStringList nomes;
    for (const copiaslocais::Copia& c : copiaslocais::naPasta(caminhos::backup()))
        nomes << c.arquivo;
    return nomes;
}

// The running backup tool started from `programa` (0 when none runs).
qint64 processoDe(const QString& programa) {
    const QString alvo = QFileInfo(programa).canonicalFilePath();
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numero = false;
        const qint64 n = pid.toLongLong(&numero);
        if (numero &&
            QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/exe")).symLinkTarget() ==
                alvo)
            return n;
    }
    return 0;
}

// A button's Alt+letter: it clicks once its pressed look has shown (Qt's
// animated click), so the events run until then.
void altMais(Qt::Key letra) {
    QTest::keyClick(QApplication::focusWidget(), letra, Qt::AltModifier);
    QTest::qWait(250);
}

// A result of an earlier run still in the job file: never to be shown as this run's.
const QString kCopiaAntiga = QStringLiteral("Ravelo-2001-01-01-000000.sqlite.zst");
void resultadoAntigo() {
    QDir().mkpath(caminhos::backup());
    trabalhobackup::gravaResultado(caminhos::configBackupIni(), true, {}, kCopiaAntiga);
}

int linhas() {
    QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM ConfigBackup"),
                db::Connection::database(kAliasRavelo));
    return q.next() ? q.value(0).toInt() : -1;
}

// A fresh database, a main area, answered boxes and an enumerator that finds
// the given machines.
class Cenario : public CenarioJanelas {
public:
    Cenario() : CenarioJanelas(QSize(900, 700)) {
        amb.abreMD();
        TConfigBackupForm1::defineFabricaEnumerador([this](QObject* dono) {
            auto* e = new EnumeradorLista(dono, kMaquinas);
            enumerador = e;
            return e;
        });
    }
    ~Cenario() {
        fechaJanelas();
        TConfigBackupForm1::defineFabricaEnumerador({});
        relogiobackup::define({});
    }
    TConfigBackupForm1* abre() {
        abreModulo(ConfigBackupForm1);
        // The wait message had the activation; the window asks for it back.
        ok = QTest::qWaitForWindowActive(&area);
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
    // A stand-in for a tool that ends without reporting (the real one always
    // reports when it can write the job file).
    void instalaSubstituto(const QByteArray& script) {
        QDir().mkpath(caminhos::exe());
        const QString destino = arquivoComplemento(Complemento::Backup);
        QFile f(destino);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\n" + script);
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        amb.define(QStringLiteral("Digest/BackupRavelo"), digestSha256(destino));
    }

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
        c.amb.define(QStringLiteral("Backup/CertificadosCA"),
                     QStringLiteral("/etc/ravelo/ca-copias.pem"));
        QDir().mkpath(caminhos::backup());
        for (const char* nome :
             {"Ravelo-2026-12-11-180012.sqlite.zst", "Ravelo-2026-12-14-174503.sqlite.zst"}) {
            QFile f(caminhos::backup() + QLatin1Char('/') + QLatin1String(nome));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(c.ok);
        TConfigBackupForm1* w = c.abre();
        QCOMPARE(w->Edit5->text(), QStringLiteral("/etc/ravelo/ca-copias.pem"));
        QCOMPARE(w->ComboBox4->count(), 2);
        QCOMPARE(w->ComboBox4->currentText(), QStringLiteral("14/12/2026 às 17:45:03"));
        QCOMPARE(w->ComboBox4->itemData(1).toString(),
                 QStringLiteral("Ravelo-2026-12-11-180012.sqlite.zst"));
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
        // RAVELO_CAPTURA_BACKUP=<png>: a picture of the window for the documentation.
        const QString captura = qEnvironmentVariable("RAVELO_CAPTURA_BACKUP");
        if (!captura.isEmpty())
            QVERIFY(w->janela()->grab().save(captura));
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
        QCOMPARE(c.roteiro.textos(QStringLiteral("erro")), QStringList());
        QCOMPARE(c.roteiro.textos(QStringLiteral("mensagem")).size(), 1);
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
        QCOMPARE(c.roteiro.textos(QStringLiteral("erro")).size(), 1);
        QVERIFY2(c.roteiro.ultimo().contains(QStringLiteral("não está disponível")),
                 qPrintable(c.roteiro.ultimo()));
    }

    // Every outcome is told: success with this run's copy, or the reason in
    // words (the earlier run's copy in the job file is never named). Real
    // tool; the host cases against a real FTPS server.
    void resultadoDoBackup_data() {
        QTest::addColumn<QString>("caso");
        QTest::newRow("sucesso") << "sucesso";
        QTest::newRow("senha errada") << "senha errada";
        QTest::newRow("sem certificado CA") << "sem CA";
        QTest::newRow("servidor parado") << "parado";
        QTest::newRow("disco cheio") << "disco cheio";
    }
    void resultadoDoBackup() {
        QFETCH(QString, caso);
        Cenario c;
        std::unique_ptr<MontagemTmpfs> disco;
        if (caso == QLatin1String("disco cheio")) {
            disco = std::make_unique<MontagemTmpfs>(caminhos::backup(), QStringLiteral("64k"));
            if (!disco->ok())
                QSKIP("sem permissão para montar um tmpfs");
            // Random names: the compressed copy cannot fit the small disk.
            QRandomGenerator gerador(7);
            for (int i = 0; i < 300; ++i) {
                QString nome;
                for (int j = 0; j < 600; ++j)
                    nome += QChar(u'A' + gerador.bounded(26));
                insereCliente(nome);
            }
        }
        c.instalaFerramenta();
        relogiobackup::define([] { return QDateTime(kSegunda, QTime(17, 45)); });
        resultadoAntigo();
        std::unique_ptr<ServidorFtp> servidor;
        if (caso == QLatin1String("senha errada") || caso == QLatin1String("sem CA")) {
            servidor = std::make_unique<ServidorFtp>(QStringLiteral("ravelo"),
                                                     QStringLiteral("segredo"), true);
            if (caso == QLatin1String("senha errada"))
                c.amb.define(QStringLiteral("Backup/CertificadosCA"), servidor->certificado());
        }
        const bool comHost = servidor || caso == QLatin1String("parado");
        guarda({{"SalvarHost", comHost ? QStringLiteral("PRÓPRIO") : QStringLiteral("NENHUM")},
                {"UsuarioHost", QStringLiteral("ravelo")},
                {"SenhaHost", QStringLiteral("errada")},
                {"Host", servidor ? servidor->endereco() : QStringLiteral("127.0.0.1:9")},
                {"DiretorioHost", QStringLiteral("copias")},
                {"DataBackup", QStringLiteral("10/12/2026")}});
        TConfigBackupForm1* w = c.abre();
        QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
        QCOMPARE(c.roteiro.caixas.size(), 1);
        const QString texto = c.roteiro.ultimo();
        QVERIFY2(!texto.contains(kCopiaAntiga), qPrintable(texto));
        if (caso == QLatin1String("sucesso")) {
            QCOMPARE(c.roteiro.caixas.first().tipo, QStringLiteral("mensagem"));
            QCOMPARE(copias().size(), 1);
            QCOMPARE(texto, QStringLiteral("Backup realizado com sucesso.\n\nCópia gravada: ") +
                                copias().first());
            QCOMPARE(campo("DataBackup"), QStringLiteral("15/12/2026"));
        } else {
            QCOMPARE(c.roteiro.caixas.first().tipo, QStringLiteral("erro"));
            QVERIFY2(texto.startsWith(QStringLiteral("O backup NÃO foi feito")), qPrintable(texto));
            // The reason follows the plain words.
            QVERIFY2(texto.size() > 40, qPrintable(texto));
            QVERIFY2(!texto.contains(QStringLiteral("Cópia gravada")), qPrintable(texto));
            QCOMPARE(campo("DataBackup"), QStringLiteral("10/12/2026"));
        }
        QVERIFY(!trabalho().contem("Host", "senha"));
        // The list of copies follows the run.
        QCOMPARE(w->ComboBox4->count(), int(copias().size()));
    }

    // A tool that ends without reporting: said so, with what it wrote on its
    // error output; an earlier "S" in the job file is not believed.
    void ferramentaSemResultado_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("erro") << QByteArray("echo 'falha ao gravar o resultado' >&2\nexit 1\n")
                              << "terminou com erro (código 1) sem informar o motivo.\n\n"
                                 "Detalhes técnicos: falha ao gravar o resultado";
        QTest::newRow("zero") << QByteArray("exit 0\n") << "terminou sem informar o resultado.";
        QTest::newRow("morto") << QByteArray("kill -9 $$\n") << "parou antes de terminar";
    }
    void ferramentaSemResultado() {
        QFETCH(QByteArray, script);
        QFETCH(QString, esperado);
        Cenario c;
        c.instalaSubstituto(script);
        resultadoAntigo();
        guarda({{"SalvarHost", QStringLiteral("NENHUM")},
                {"DataBackup", QStringLiteral("10/12/2026")}});
        TConfigBackupForm1* w = c.abre();
        QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
        QCOMPARE(c.roteiro.textos(QStringLiteral("erro")).size(), 1);
        QVERIFY2(c.roteiro.ultimo().startsWith(QStringLiteral("O backup NÃO foi feito")),
                 qPrintable(c.roteiro.ultimo()));
        QVERIFY2(c.roteiro.ultimo().contains(esperado), qPrintable(c.roteiro.ultimo()));
        QCOMPARE(campo("DataBackup"), QStringLiteral("10/12/2026"));
    }

    // A host that accepts the connection and never answers: the wait message
    // is up while the tool runs, the window keeps painting, a second press and
    // Esc are refused; the tool is then killed, and that is told.
    void esperaEnquantoAFerramentaRoda() {
        Cenario c;
        c.instalaFerramenta();
        QTcpServer mudo; // never accepts: the kernel completes the connection, nobody speaks
        QVERIFY(mudo.listen(QHostAddress::LocalHost));
        guarda({{"SalvarHost", QStringLiteral("PRÓPRIO")},
                {"UsuarioHost", QStringLiteral("ravelo")},
                {"SenhaHost", QStringLiteral("segredo")},
                {"Host", QStringLiteral("127.0.0.1:%1").arg(mudo.serverPort())},
                {"DiretorioHost", QStringLiteral("copias")}});
        TConfigBackupForm1* w = c.abre();
        const QString ferramenta = arquivoComplemento(Complemento::Backup);
        int vistosRodando = 0;
        qint64 morto = 0;
        QTimer vigia;
        connect(&vigia, &QTimer::timeout, [&] {
            const qint64 pid = processoDe(ferramenta);
            if (!pid || !MensagemEsperaForm1 || !MensagemEsperaForm1->isVisible() || morto)
                return;
            if (++vistosRodando == 3) {
                QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
                QTest::keyClick(w, Qt::Key_Escape);
            }
            if (vistosRodando == 6) {
                morto = pid;
                ::kill(pid_t(pid), SIGKILL);
            }
        });
        vigia.start(100);
        QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
        vigia.stop();
        QVERIFY(morto);
        QCOMPARE(ConfigBackupForm1, w);
        QVERIFY(!MensagemEsperaForm1);
        QCOMPARE(c.roteiro.textos(QStringLiteral("erro")).size(), 1);
        QVERIFY2(c.roteiro.ultimo().contains(QStringLiteral("parou antes de terminar")),
                 qPrintable(c.roteiro.ultimo()));
        QVERIFY(!trabalho().contem("Host", "senha"));
        QCOMPARE(processoDe(ferramenta), 0);
    }

    // Typed in lower case, saved by Alt+G or by a click: stored in upper case
    // (machine, frequency, host choice), and the reminder fires for this
    // machine's lower-case host name.
    void maiusculas_data() {
        QTest::addColumn<bool>("comTeclas");
        QTest::newRow("Alt+G") << true;
        QTest::newRow("clique") << false;
    }
    void maiusculas() {
        QFETCH(bool, comTeclas);
        Cenario c;
        QVERIFY(c.ok);
        TConfigBackupForm1* w = c.abre();
        w->ComboBox1->setFocus();
        QTest::keyClicks(w->ComboBox1, QStringLiteral("pr"));
        QTest::sendKeyEvent(QTest::Click, w->ComboBox1, Qt::Key_Oacute, QStringLiteral("ó"),
                            Qt::NoModifier);
        QTest::keyClicks(w->ComboBox1, QStringLiteral("prio"));
        QTest::keyClick(w->ComboBox1, Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ravelo"));
        w->ComboBox2->setFocus();
        QTest::keyClicks(w->ComboBox2, QStringLiteral("vm"));
        w->ComboBox3->setFocus();
        QTest::keyClicks(w->ComboBox3, QStringLiteral("segunda"));
        w->MaskEdit1->setFocus();
        QTest::keyClick(w->MaskEdit1, Qt::Key_Home);
        QTest::keyClicks(w->MaskEdit1, QStringLiteral("0800"));
        w->ComboBox2->setFocus();
        if (comTeclas)
            altMais(Qt::Key_G);
        else
            QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        QCOMPARE(c.roteiro.caixas.size(), 0);
        QCOMPARE(campo("SalvarHost"), QStringLiteral("PRÓPRIO"));
        QCOMPARE(campo("UsuarioHost"), QStringLiteral("ravelo"));
        QCOMPARE(campo("MaquinaRespBackup"), QStringLiteral("VM"));
        QCOMPARE(campo("FrequenciaBackup"), QStringLiteral("SEGUNDA"));

        w->fecha();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        relogiobackup::define([] { return QDateTime(kSegunda, QTime(9, 0)); });
        QTimer Timer1;
        Timer1.start(60000);
        lembretebackup::Timer1Timer(Timer1, QStringLiteral("vm"));
        QCOMPARE(c.roteiro.textos(QStringLiteral("mensagem")).size(), 1);
    }

    // Back up, change, restore from the window: the chosen copy comes back,
    // the database is open again and the result is told; a cancelled
    // question and a damaged copy change nothing.
    void restauraCopia() {
        Cenario c;
        c.instalaFerramenta();
        TConfigBackupForm1* w = c.abre();
        QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
        QCOMPARE(c.roteiro.textos(QStringLiteral("mensagem")),
                 QStringList{QStringLiteral("Não há cópia local para restaurar. As cópias feitas "
                                            "por \"Fazer Backup\" aparecem nesta lista.")});
        c.roteiro.limpa();

        guarda({{"SalvarHost", QStringLiteral("NENHUM")},
                {"FrequenciaBackup", QStringLiteral("SEXTA")}});
        insereCliente(QStringLiteral("DA PRIMEIRA"));
        QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
        QTest::qWait(1100); // a new second, a new copy name
        insereCliente(QStringLiteral("DA SEGUNDA"));
        QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
        QCOMPARE(c.roteiro.textos(QStringLiteral("mensagem")).size(), 2);
        c.roteiro.limpa();
        insereCliente(QStringLiteral("DEPOIS"));
        guarda({{"FrequenciaBackup", QStringLiteral("TODO DIA")}});
        QCOMPARE(w->ComboBox4->count(), 2);
        const QStringList nomes = copias();
        QCOMPARE(w->ComboBox4->currentData().toString(), nomes.first());

        // The older copy, chosen by keys; the question cancelled.
        QVERIFY(QTest::qWaitForWindowActive(&c.area));
        w->ComboBox4->setFocus();
        QTest::keyClick(w->ComboBox4, Qt::Key_Down);
        QCOMPARE(w->ComboBox4->currentData().toString(), nomes.last());
        const QString quando = w->ComboBox4->currentText();
        c.roteiro.responde({false});
        altMais(Qt::Key_R);
        QCOMPARE(c.roteiro.textos(QStringLiteral("confirma")).size(), 1);
        QVERIFY(c.roteiro.ultimo().startsWith(QStringLiteral("Restaurar a cópia de ") + quando));
        QCOMPARE(clientes().size(), 3);
        c.roteiro.limpa();

        QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
        QCOMPARE(c.roteiro.textos(QStringLiteral("erro")), QStringList());
        QCOMPARE(c.roteiro.textos(QStringLiteral("mensagem")).size(), 1);
        QVERIFY2(c.roteiro.ultimo().startsWith(QStringLiteral("Cópia de ") + quando +
                                               QStringLiteral(" restaurada com sucesso")),
                 qPrintable(c.roteiro.ultimo()));
        QCOMPARE(clientes(), QStringList{QStringLiteral("DA PRIMEIRA")});
        QCOMPARE(
            QDir(c.amb.pastaBanco()).entryList({QStringLiteral("Ravelo-anterior-*.sqlite")}).size(),
            1);
        // The database is open again; the boxes show the restored settings.
        QCOMPARE(w->ComboBox3->currentText(), QStringLiteral("SEXTA"));
        QCOMPARE(campo("FrequenciaBackup"), QStringLiteral("SEXTA"));
        QCOMPARE(ConfigBackupForm1, w);
        c.roteiro.limpa();

        // A damaged copy: refused, the data as it was.
        const QString danificada =
            caminhos::backup() + QStringLiteral("/Ravelo-2030-01-01-000000.sqlite.zst");
        QFile f(danificada);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("nao e uma copia");
        f.close();
        w->fecha();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w = c.abre();
        QCOMPARE(w->ComboBox4->currentData().toString(), QFileInfo(danificada).fileName());
        QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
        QCOMPARE(c.roteiro.textos(QStringLiteral("erro")).size(), 1);
        QVERIFY2(c.roteiro.ultimo().contains(QStringLiteral("NÃO foi restaurada; os dados "
                                                            "continuam como estavam")),
                 qPrintable(c.roteiro.ultimo()));
        QCOMPARE(clientes(), QStringList{QStringLiteral("DA PRIMEIRA")});
        insereCliente(QStringLiteral("AINDA GRAVA"));
        QCOMPARE(clientes().size(), 2);
    }

    // The FTPS certificate file: typed or chosen, saved with the row, refused
    // when it is not there; the next backup reaches the real FTPS server with it.
    void certificados() {
        Cenario c;
        QVERIFY(c.ok);
        c.instalaFerramenta();
        ServidorFtp servidor(QStringLiteral("ravelo"), QStringLiteral("segredo"), true);
        guarda({{"SalvarHost", QStringLiteral("PRÓPRIO")},
                {"UsuarioHost", QStringLiteral("ravelo")},
                {"SenhaHost", senhaprotegida::protege(QStringLiteral("segredo"))},
                {"Host", servidor.endereco()},
                {"DiretorioHost", QStringLiteral("copias")},
                {"FrequenciaBackup", QStringLiteral("SEXTA")}});
        const auto escolha = TConfigBackupForm1::escolheCertificados;
        const auto restauraEscolha =
            qScopeGuard([escolha] { TConfigBackupForm1::escolheCertificados = escolha; });
        TConfigBackupForm1* w = c.abre();
        QCOMPARE(w->Edit5->text(), QString());

        w->Edit5->setFocus();
        QTest::keyClicks(w->Edit5, c.amb.pasta() + QStringLiteral("/nao-existe.pem"));
        w->ComboBox3->setFocus();
        w->ComboBox3->lineEdit()->selectAll();
        QTest::keyClicks(w->ComboBox3, QStringLiteral("quarta"));
        altMais(Qt::Key_G);
        QCOMPARE(c.roteiro.textos(QStringLiteral("erro")).size(), 1);
        QVERIFY(c.roteiro.ultimo().contains(QStringLiteral("nao-existe.pem\" não existe")));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->Edit5));
        QCOMPARE(campo("FrequenciaBackup"), QStringLiteral("SEXTA"));
        QVERIFY(!configuracao::abre()->contains(QStringLiteral("Backup/CertificadosCA")));
        c.roteiro.limpa();

        // The chooser fills the box; cancelled, it leaves the box alone.
        QString oferecido;
        TConfigBackupForm1::escolheCertificados = [&](QWidget*, const QString& atual) {
            oferecido = atual;
            return servidor.certificado();
        };
        QTest::mouseClick(w->SpeedButton6, Qt::LeftButton);
        QCOMPARE(oferecido, c.amb.pasta() + QStringLiteral("/nao-existe.pem"));
        QCOMPARE(w->Edit5->text(), servidor.certificado());
        TConfigBackupForm1::escolheCertificados = [](QWidget*, const QString&) {
            return QString();
        };
        QTest::mouseClick(w->SpeedButton6, Qt::LeftButton);
        QCOMPARE(w->Edit5->text(), servidor.certificado());
        altMais(Qt::Key_G);
        QCOMPARE(c.roteiro.caixas.size(), 0);
        QCOMPARE(campo("FrequenciaBackup"), QStringLiteral("QUARTA"));
        QCOMPARE(configuracao::abre()->value(QStringLiteral("Backup/CertificadosCA")).toString(),
                 servidor.certificado());

        QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
        QCOMPARE(c.roteiro.textos(QStringLiteral("erro")), QStringList());
        QCOMPARE(copias().size(), 1);
        QVERIFY(QFile::exists(servidor.pasta() + QStringLiteral("/copias/") + copias().first()));

        // Shown again from the settings; emptied, the system's roots are used.
        w->fecha();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w = c.abre();
        QCOMPARE(w->Edit5->text(), servidor.certificado());
        w->Edit5->setFocus();
        w->Edit5->selectAll();
        QTest::keyClick(w->Edit5, Qt::Key_Delete);
        altMais(Qt::Key_G);
        QCOMPARE(configuracao::abre()->value(QStringLiteral("Backup/CertificadosCA")).toString(),
                 QString());
    }

    // Tree position 4 opens the window, and brings it to the front when open.
    void posicaoNaArvore() {
        Cenario c;
        registraModulos();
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
