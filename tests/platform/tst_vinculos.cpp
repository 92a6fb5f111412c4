#include "Ambiente.h"
#include "Principal.h"

#include "Erro.h"
#include "data/GravacaoAtomica.h"
#include "data/MD.h"
#include "ui/EditDados.h"
#include "ui/GradeDados.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

db::Table& enderecosLembrados() {
    db::Table& t = MD->TbCadEmailDig;
    t.open();
    return t;
}

QString leArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll())
                                       : QStringLiteral("<ausente>");
}

} // namespace

// The views over data sets: the grid's highlighted row and the data set's
// current row follow each other; the bound edit writes into the edit buffer.
class TesteVinculos : public QObject {
    Q_OBJECT
private slots:
    void gradeSegueODataSetEVolta() {
        Ambiente amb;
        amb.abreMD();
        db::Table& t = enderecosLembrados();
        for (const char* e : {"a@x.com", "b@x.com", "c@x.com"}) {
            t.append();
            t.fieldByName("Email").setString(QString::fromLatin1(e));
            t.post();
        }
        t.first();
        GradeDados grade;
        grade.setDataSet(&t, {{"Email", "E-mail"}});
        grade.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grade));
        QCOMPARE(grade.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("E-mail"));
        QCOMPARE(grade.model()->rowCount(), 3);
        QCOMPARE(grade.currentIndex().row(), 0);

        t.next();
        t.next();
        QCOMPARE(grade.currentIndex().row(), 2);

        // A click on a row makes it the current one.
        const QRect r = grade.visualRect(grade.model()->index(1, 0));
        QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(t.fieldByName("Email").asString(), QStringLiteral("b@x.com"));

        // Read-only: a double click opens no editor and the value stays.
        QTest::mouseDClick(grade.viewport(), Qt::LeftButton, {}, r.center());
        QTest::keyClicks(grade.viewport(), "zzz");
        QCOMPARE(grade.model()->index(1, 0).data().toString(), QStringLiteral("b@x.com"));

        // A deleted row leaves the grid, and the grid shows the new current row.
        t.deleteRecord();
        QCOMPARE(grade.model()->rowCount(), 2);
        QCOMPARE(grade.currentIndex().row(), 1);
        QCOMPARE(grade.currentIndex().data().toString(), QStringLiteral("c@x.com"));
        t.close();
        QCOMPARE(grade.model()->rowCount(), 0);
    }

    void editVinculadoEscreveNoBuffer() {
        Ambiente amb;
        amb.abreMD();
        db::Table& t = enderecosLembrados();
        EditDados edit;
        edit.vincula(&t, QStringLiteral("Email"));
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QCOMPARE(edit.text(), QString());
        // Typing on an empty table starts its first row.
        QTest::keyClicks(&edit, "novo@x.com");
        QCOMPARE(t.state(), db::DataSet::State::Insert);
        t.post();
        t.close();
        t.open();
        QCOMPARE(t.recordCount(), 1);
        QCOMPARE(edit.text(), QStringLiteral("novo@x.com"));
        // Editing the row shown, then cancelling, shows the stored value again.
        edit.selectAll();
        QTest::keyClicks(&edit, "outro@x.com");
        QCOMPARE(t.state(), db::DataSet::State::Edit);
        QCOMPARE(t.fieldByName("Email").asString(), QStringLiteral("outro@x.com"));
        t.cancel();
        QCOMPARE(edit.text(), QStringLiteral("novo@x.com"));
    }

    void gravacaoAtomica() {
        QTemporaryDir dir;
        const QString alvo = dir.filePath(QStringLiteral("sub/pasta/Relatorio.ini"));
        gravaArquivoAtomico(alvo, "primeiro\n");
        QCOMPARE(leArquivo(alvo), QStringLiteral("primeiro\n"));
        gravaArquivoAtomico(alvo, "segundo\n");
        QCOMPARE(leArquivo(alvo), QStringLiteral("segundo\n"));
        // A target that cannot be written raises an error naming it, and leaves
        // nothing behind.
        const QString bloqueado = dir.filePath(QStringLiteral("arquivo/Relatorio.ini"));
        QFile arquivo(dir.filePath(QStringLiteral("arquivo")));
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.close();
        try {
            gravaArquivoAtomico(bloqueado, "terceiro\n");
            QFAIL("write into a path under a file accepted");
        } catch (const Erro& e) {
            QVERIFY2(e.mensagem().contains(bloqueado), qPrintable(e.mensagem()));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("arquivo")});
        QCOMPARE(leArquivo(alvo), QStringLiteral("segundo\n"));
    }
};

RAVELO_TEST_MAIN(TesteVinculos)
#include "tst_vinculos.moc"
