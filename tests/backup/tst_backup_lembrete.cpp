/*
 * Drives the backup reminder tick by hand against a real settings table and checks which dialogs
 * appear and what state the timer is left in. A test writes the settings through a helper, pins
 * the clock, replaces or records the dialogs, and then calls the tick directly instead of waiting
 * for the timer to fire. The clock, the dialog handler, the window factory and the MD tables are
 * shared global state, so a test sets up what it needs before the tick, and the clock is reset
 * after each run.
 */
#include "Ambiente.h"
#include "EnumeradorLista.h"
#include "Principal.h"
#include "RoteiroDialogos.h"

#include "backup/LembreteBackup.h"
#include "backup/RelogioBackup.h"
#include "backup/TConfigBackupForm1.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "ui/Dialogos.h"

#include <QSqlQuery>
#include <QTimer>

namespace {

// Monday 14/12/2026.
const QDate kSegunda(2026, 12, 14);

// The tests fill this by position in braces, so reordering the fields would silently swap strings
// such as the machine and the frequency.
struct Configuracao {
    QString maquina;
    QString frequencia;
    QString hora; // "" = empty
    QDate data;   // invalid = empty
};

// Call it after abreMD(), since it works through the tables held by MD. It opens the table itself,
// so callers need not.
void grava(const Configuracao& c) {
    db::Table& t = MD->TbConfigBackup;
    t.open();
    t.edit();
    t.fieldByName(QStringLiteral("MaquinaRespBackup")).setString(c.maquina);
    t.fieldByName(QStringLiteral("FrequenciaBackup")).setString(c.frequencia);
    // An empty string clears the field rather than being written as a time, which gives the tests
    // a settings row with no hour.
    if (c.hora.isEmpty())
        t.fieldByName(QStringLiteral("HoraBackup")).clear();
    else
        t.fieldByName(QStringLiteral("HoraBackup")).setString(c.hora);
    t.fieldByName(QStringLiteral("DataBackup")).setDate(c.data);
    t.post();
}

} // namespace

class TesteLembreteBackup : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and after each data row, even when a check has
    // failed and returned early, so a pinned clock can't leak into the next run.
    void cleanup() { relogiobackup::define({}); }

    void casos_data() {
        // The names and types here must match the QFETCH lines in casos(), and the values of each
        // row must follow this column order.
        QTest::addColumn<QString>("maquina");
        QTest::addColumn<QString>("frequencia");
        QTest::addColumn<QString>("hora");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QDateTime>("agora");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("avisa");
        const QDateTime seg18(kSegunda, QTime(18, 0, 0));
        // One second short, 17:59:59, is still silent; together with the next row this fixes the
        // limit as inclusive.
        QTest::newRow("antes da hora") << ""
                                       << "TODO DIA"
                                       << "18:00" << QDate() << seg18.addSecs(-1) << "pc" << false;
        QTest::newRow("na hora exata") << ""
                                       << "TODO DIA"
                                       << "18:00" << QDate() << seg18 << "pc" << true;
        QTest::newRow("depois da hora")
            << ""
            << "TODO DIA"
            << "18:00" << QDate() << seg18.addSecs(3600) << "pc" << true;
        // The stored date is the first day on which the reminder may return, not the day of the
        // backup: with the 15th stored, the 14th at 18:01 stays silent. The next row stores the
        // 14th itself and is reminded that same day.
        QTest::newRow("backup feito hoje")
            << ""
            << "TODO DIA"
            << "18:00" << kSegunda.addDays(1) << seg18.addSecs(60) << "pc" << false;
        QTest::newRow("no dia seguinte ao backup") << ""
                                                   << "TODO DIA"
                                                   << "18:00" << kSegunda << seg18 << "pc" << true;
        QTest::newRow("segunda numa segunda") << ""
                                              << "SEGUNDA"
                                              << "08:30" << QDate() << seg18 << "pc" << true;
        // The clock reads Tuesday the 15th at 18:00, so a Monday reminder that was missed is not
        // carried over.
        QTest::newRow("segunda numa terca nao se acumula")
            << ""
            << "SEGUNDA"
            << "08:30" << QDate() << seg18.addDays(1) << "pc" << false;
        QTest::newRow("terca com acento") << ""
                                          << "TERÇA"
                                          << "08:30" << QDate() << seg18.addDays(1) << "pc" << true;
        // Six days after Monday the 14th is Sunday the 20th.
        QTest::newRow("domingo digitado") << ""
                                          << "DOMINGO"
                                          << "08:30" << QDate() << seg18.addDays(6) << "pc" << true;
        QTest::newRow("domingo numa segunda") << ""
                                              << "DOMINGO"
                                              << "08:30" << QDate() << seg18 << "pc" << false;
        // An empty frequency matches no day, unlike an empty machine name, which lets the reminder
        // through on host "pc" in the rows above.
        QTest::newRow("frequencia vazia") << ""
                                          << ""
                                          << "08:30" << QDate() << seg18 << "pc" << false;
        QTest::newRow("esta maquina") << "CAIXA"
                                      << "TODO DIA"
                                      << "08:30" << QDate() << seg18 << "CAIXA" << true;
        QTest::newRow("nome do host em minusculas")
            << "CAIXA"
            << "TODO DIA"
            << "08:30" << QDate() << seg18 << "caixa" << true;
        QTest::newRow("outra maquina") << "ESCRITORIO"
                                       << "TODO DIA"
                                       << "08:30" << QDate() << seg18 << "caixa" << false;
        // Stored in lower case by an older version: still this machine, still Monday.
        QTest::newRow("maquina guardada em minusculas")
            << "caixa"
            << "TODO DIA"
            << "08:30" << QDate() << seg18 << "caixa" << true;
        QTest::newRow("outra maquina em minusculas")
            << "escritorio"
            << "TODO DIA"
            << "08:30" << QDate() << seg18 << "CAIXA" << false;
        QTest::newRow("frequencia guardada em minusculas")
            << ""
            << "segunda"
            << "08:30" << QDate() << seg18 << "pc" << true;
        // With no hour stored the reminder is already due at 00:00, the earliest moment of the
        // day.
        QTest::newRow("hora vazia a meia-noite")
            << ""
            << "TODO DIA"
            << "" << QDate() << QDateTime(kSegunda, QTime(0, 0)) << "pc" << true;
    }
    void casos() {
        QFETCH(QString, maquina);
        QFETCH(QString, frequencia);
        QFETCH(QString, hora);
        QFETCH(QDate, data);
        QFETCH(QDateTime, agora);
        QFETCH(QString, host);
        QFETCH(bool, avisa);
        Ambiente amb;
        amb.abreMD();
        grava({maquina, frequencia, hora, data});
        // The time is captured by value because the clock function outlives this method and is
        // dropped only in cleanup().
        relogiobackup::define([agora] { return agora; });
        QTimer Timer1;
        Timer1.setInterval(60000);
        Timer1.start();
        // Starts as true so that the later check passes only if the handler really ran and saw the
        // timer stopped.
        bool timerDuranteAviso = true;
        QStringList avisos;
        dialogos::substitui([&](const QString& tipo, const QString& texto) {
            avisos << tipo + QLatin1Char('|') + texto;
            timerDuranteAviso = Timer1.isActive();
            return true;
        });
        lembretebackup::Timer1Timer(Timer1, host);
        // Must come before the checks: a failing QCOMPARE returns at once, and the handler holds
        // references to locals of this method.
        dialogos::restaura();
        if (avisa) {
            // The stored "18:00" is expected back with seconds, as "18:00:00", while an empty hour
            // stays empty in the message.
            const QString esperado = hora.isEmpty() ? QString() : hora + QStringLiteral(":00");
            QCOMPARE(avisos,
                     QStringList{QStringLiteral("mensagem|") + lembretebackup::mensagem(esperado)});
            // Stopped while the message is up: reminders never pile up.
            QVERIFY(!timerDuranteAviso);
        } else {
            QCOMPARE(avisos, QStringList());
        }
        QVERIFY(Timer1.isActive());
    }

    // The only test that pins the wording itself, since casos() builds its expected text with the
    // same mensagem() function.
    void textoDaMensagem() {
        QCOMPARE(lembretebackup::mensagem(QStringLiteral("18:00:00")),
                 QStringLiteral("A T E N Ç Ã O!\n\nBACKUP PROGRAMADO PARA SER REALIZADO ÀS "
                                "18:00:00\n\n\nAcesse o módulo de backup para realizar esta "
                                "operação."));
        // An empty time leaves nothing between "ÀS " and the line breaks.
        QVERIFY(lembretebackup::mensagem({}).contains(QStringLiteral("ÀS \n\n\n")));
    }

    // Each dismissed message comes back at the next tick.
    void repeteACadaMinuto() {
        Ambiente amb;
        amb.abreMD();
        grava({{}, QStringLiteral("TODO DIA"), QStringLiteral("18:00"), {}});
        relogiobackup::define([] { return QDateTime(kSegunda, QTime(18, 5)); });
        RoteiroDialogos roteiro;
        QTimer Timer1;
        Timer1.start(60000);
        for (int i = 0; i < 3; ++i)
            lembretebackup::Timer1Timer(Timer1, QStringLiteral("pc"));
        QCOMPARE(roteiro.textos(QStringLiteral("mensagem")).size(), 3);
    }

    // Silent, timer untouched: while the backup window is open, and without
    // the settings table.
    void silencioso() {
        Ambiente amb;
        amb.abreMD();
        // No hour is stored, so at 09:00 the reminder is already due, and the silence below can
        // come only from the open window.
        grava({{}, QStringLiteral("TODO DIA"), {}, {}});
        relogiobackup::define([] { return QDateTime(kSegunda, QTime(9, 0)); });
        RoteiroDialogos roteiro;
        QTimer Timer1;
        Timer1.start(60000);
        TConfigBackupForm1::defineFabricaEnumerador(
            [](QObject* dono) { return new EnumeradorLista(dono, {}); });
        abreJanela(ConfigBackupForm1);
        QVERIFY(ConfigBackupForm1);
        lembretebackup::Timer1Timer(Timer1, QStringLiteral("pc"));
        QCOMPARE(roteiro.caixas.size(), 0);
        QVERIFY(Timer1.isActive());
        ConfigBackupForm1->fecha();
        // Runs pending deferred deletions now, as no event loop does it here; the pointer has to
        // be null before the next tick.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!ConfigBackupForm1);
        TConfigBackupForm1::defineFabricaEnumerador({});
        // Same settings and clock as the silent tick, but with the window gone the reminder shows.
        lembretebackup::Timer1Timer(Timer1, QStringLiteral("pc"));
        QCOMPARE(roteiro.caixas.size(), 1);
        // Empties the record so that the following counts start again from zero.
        roteiro.limpa();

        QSqlQuery q(db::Connection::database(kAliasRavelo));
        // Closed first because SQLite can refuse to drop a table that still has an open read on
        // it.
        MD->TbConfigBackup.close();
        QVERIFY(q.exec(QStringLiteral("DROP TABLE ConfigBackup")));
        // Stopped beforehand, so that a tick which restarted the timer on its way out would be
        // noticed.
        Timer1.stop();
        lembretebackup::Timer1Timer(Timer1, QStringLiteral("pc"));
        QCOMPARE(roteiro.caixas.size(), 0);
        QVERIFY(!Timer1.isActive()); // not started by a tick that stopped at once

        // An empty table: no frequency matches.
        Ambiente outro;
        outro.abreMD();
        // Without an argument, start() reuses the interval of 60000 ms set earlier.
        Timer1.start();
        lembretebackup::Timer1Timer(Timer1, QStringLiteral("pc"));
        QCOMPARE(roteiro.caixas.size(), 0);
        QVERIFY(Timer1.isActive());
    }

    // A stored value that is not a time: the error reaches the default error
    // display and the timer runs again.
    void erroDeConversao() {
        RAVELO_SO_SQLITE(); // the file keeps text in a time column
        Ambiente amb;
        amb.abreMD();
        grava({{}, QStringLiteral("TODO DIA"), QStringLiteral("18:00"), {}});
        QSqlQuery q(db::Connection::database(kAliasRavelo));
        // Plain SQL goes around the typed field, and SQLite keeps text that it can't convert to
        // the column's type.
        QVERIFY(q.exec(QStringLiteral("UPDATE ConfigBackup SET HoraBackup = 'dezoito horas'")));
        // The table was opened by grava() before the update, so it is reloaded to pick up the bad
        // value.
        MD->TbConfigBackup.refresh();
        relogiobackup::define([] { return QDateTime(kSegunda, QTime(19, 0)); });
        RoteiroDialogos roteiro;
        QTimer Timer1;
        Timer1.start(60000);
        protegido([&] { lembretebackup::Timer1Timer(Timer1, QStringLiteral("pc")); });
        QCOMPARE(roteiro.textos(QStringLiteral("erro")).size(), 1);
        // The message must quote the stored text, so that the user can see which value is wrong.
        QVERIFY(roteiro.ultimo().contains(QStringLiteral("dezoito horas")));
        QVERIFY(Timer1.isActive());
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
RAVELO_TEST_MAIN(TesteLembreteBackup)
#include "tst_backup_lembrete.moc"
