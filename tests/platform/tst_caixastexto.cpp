#include "Principal.h"

#include "ui/Aplicacao.h"
#include "ui/CaixasTexto.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Types each character as a key press carrying its text (QTest's own typing
// handles Latin-1 only).
void digita(QWidget* w, const QString& texto) {
    for (const QChar c : texto)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
} // namespace

// The shared pieces of every window: the case converter of the text boxes,
// Enter on push buttons, Qt's own texts in Portuguese, grid columns.
class TesteCaixasTexto : public QObject {
    Q_OBJECT
private slots:
    // Every letter typed or pasted ends up in the box's case, letters whose
    // other case is longer included, and the cursor stays after the text.
    void conversao_data() {
        QTest::addColumn<bool>("maiusculas");
        QTest::addColumn<bool>("colado");
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("texto");
        QTest::newRow("digitado com ß") << true << false << "hans weiß silva"
                                        << "HANS WEISS SILVA";
        QTest::newRow("colado com ligadura") << true << true << "ﬁlho de josé"
                                             << "FILHO DE JOSÉ";
        QTest::newRow("digitado com ligadura") << true << false << "ﬂávio ﬁlho"
                                               << "FLÁVIO FILHO";
        QTest::newRow("colado com ß") << true << true << "straße são joão"
                                      << "STRASSE SÃO JOÃO";
        QTest::newRow("e-mail colado") << false << true << "Hans.WEISS@Exemplo.COM.BR"
                                       << "hans.weiss@exemplo.com.br";
        QTest::newRow("e-mail digitado") << false << false << "JOÃO@ÉXEMPLO.COM"
                                         << "joão@éxemplo.com";
    }
    void conversao() {
        QFETCH(bool, maiusculas);
        QFETCH(bool, colado);
        QFETCH(QString, entrada);
        QFETCH(QString, texto);
        QWidget janela;
        auto* caixa = new QLineEdit(&janela);
        caixa->setValidator(new ValidadorCaixa(maiusculas, caixa));
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        if (colado) {
            QApplication::clipboard()->setText(entrada);
            caixa->paste();
        } else {
            digita(caixa, entrada);
        }
        QCOMPARE(caixa->text(), texto);
        QCOMPARE(caixa->cursorPosition(), texto.size());
        // Typing in the middle converts too and keeps the cursor after the letter.
        caixa->setCursorPosition(1);
        digita(caixa, maiusculas ? QStringLiteral("ß") : QStringLiteral("Ä"));
        QCOMPARE(caixa->text(), texto.left(1) +
                                    (maiusculas ? QStringLiteral("SS") : QStringLiteral("ä")) +
                                    texto.mid(1));
        QCOMPARE(caixa->cursorPosition(), maiusculas ? 3 : 2);
    }

    // A letter that would make the text pass the box's limit is refused, not cut.
    void limiteDaCaixa() {
        QLineEdit caixa;
        caixa.setMaxLength(5);
        caixa.setValidator(new ValidadorCaixa(true, &caixa));
        QTest::keyClicks(&caixa, "wei");
        digita(&caixa, QStringLiteral("ß"));
        QCOMPARE(caixa.text(), QStringLiteral("WEISS"));
        digita(&caixa, QStringLiteral("ß"));
        QCOMPARE(caixa.text(), QStringLiteral("WEISS"));
        caixa.clear();
        QTest::keyClicks(&caixa, "weis");
        digita(&caixa, QStringLiteral("ß"));
        QCOMPARE(caixa.text(), QStringLiteral("WEIS"));
    }

    // Enter on a focused push button clicks it, in any window, once; Space
    // still does; a dialog's default button is not clicked twice.
    void enterClicaBotaoComFoco() {
        QWidget janela;
        auto* layout = new QVBoxLayout(&janela);
        auto* caixa = new QLineEdit(&janela);
        auto* botao = new QPushButton(QStringLiteral("&OK"), &janela);
        auto* padrao = new QPushButton(QStringLiteral("Padrão"), &janela);
        padrao->setAutoDefault(true);
        layout->addWidget(caixa);
        layout->addWidget(botao);
        layout->addWidget(padrao);
        janela.show();
        QApplication::setActiveWindow(&janela);
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        QSignalSpy cliques(botao, &QPushButton::clicked);
        QSignalSpy cliquesPadrao(padrao, &QPushButton::clicked);
        botao->setFocus();
        QTest::keyClick(botao, Qt::Key_Return);
        QCOMPARE(cliques.count(), 1);
        QTest::keyClick(botao, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(cliques.count(), 2);
        QTest::keyClick(botao, Qt::Key_Space);
        QCOMPARE(cliques.count(), 3);
        QTest::keyClick(botao, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(cliques.count(), 3);
        padrao->setFocus();
        QTest::keyClick(padrao, Qt::Key_Return);
        QCOMPARE(cliquesPadrao.count(), 1);
        // Enter in a text box clicks nothing.
        caixa->setFocus();
        QTest::keyClick(caixa, Qt::Key_Return);
        QCOMPARE(cliques.count(), 3);
        botao->setEnabled(false);
        QTest::keyClick(botao, Qt::Key_Return);
        QCOMPARE(cliques.count(), 3);
    }

    // Qt's standard buttons and dialogs speak Brazilian Portuguese.
    void textosDoQtEmPortugues() {
        QVERIFY2(Aplicacao::traducoesQtCarregadas(),
                 "qtbase_pt_BR.qm not found (Debian package qt6-translations-l10n)");
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 QStringLiteral("Cancelar"));
    }

    // The boxes and grids take the face the windows are designed for (or its
    // metric twin), truly fixed pitch, whatever the system's monospace
    // family is on this machine.
    void fonteFixaIgualEmToda() {
        QWidget janela;
        auto* layout = new QVBoxLayout(&janela);
        auto* caixa = new QLineEdit(&janela);
        auto* lista = new QComboBox(&janela);
        lista->setEditable(true);
        auto* grade = new QTableView(&janela);
        QStandardItemModel modelo(1, 1);
        grade->setModel(&modelo);
        for (QWidget* w : std::initializer_list<QWidget*>{caixa, lista, grade})
            layout->addWidget(w);
        usaFonteFixa(&janela);
        defineLarguras(grade, {10});
        const QStringList esperadas{QStringLiteral("Courier New"),
                                    QStringLiteral("Liberation Mono")};
        for (QWidget* w : std::initializer_list<QWidget*>{caixa, lista, grade}) {
            const QFontInfo info(w->font());
            QVERIFY2(esperadas.contains(info.family()), qPrintable(info.family()));
            QVERIFY2(info.fixedPitch(), qPrintable(info.family()));
            const QFontMetrics fm(w->font());
            QCOMPARE(fm.horizontalAdvance(QStringLiteral("iiiii")),
                     fm.horizontalAdvance(QStringLiteral("MMMMM")));
            // The size stays the system's fixed font's.
            QCOMPARE(w->font().pointSizeF(),
                     QFontDatabase::systemFont(QFontDatabase::FixedFont).pointSizeF());
        }
    }

    // Columns show their contents whole where the grid's width allows, short
    // fields always; long texts give room so no horizontal scroll bar appears.
    void colunasDaGrade() {
        QStandardItemModel modelo(0, 3);
        modelo.setHorizontalHeaderLabels({"CNPJ", "Nome", "Município"});
        QTableView grade;
        grade.setModel(&modelo);
        grade.resize(520, 200);
        defineLarguras(&grade, {18, 54, 40});
        grade.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grade));
        const QString cnpj = QStringLiteral("12.ABC.345/01DE-35");
        const QString nome = QStringLiteral("WWWWWWWWWWWW MAXIMILIANO DE ALBUQUERQUE");
        const QString cidade = QStringLiteral("SÃO JOSÉ DOS CAMPOS");
        modelo.appendRow({new QStandardItem(cnpj), new QStandardItem(QStringLiteral("ANA")),
                          new QStandardItem(cidade)});
        const QFontMetrics fm = grade.fontMetrics();
        const auto cabe = [&](int coluna, const QString& texto) {
            return grade.columnWidth(coluna) >= fm.horizontalAdvance(texto);
        };
        QTRY_VERIFY(cabe(0, cnpj) && cabe(2, cidade));
        QVERIFY(cabe(1, QStringLiteral("ANA")));
        int total = 0;
        for (int c = 0; c < 3; ++c)
            total += grade.columnWidth(c);
        QVERIFY(total <= grade.viewport()->width());

        // A long name: still no scroll bar; the document stays whole.
        modelo.appendRow(
            {new QStandardItem(cnpj), new QStandardItem(nome), new QStandardItem(cidade)});
        QTRY_VERIFY(grade.columnWidth(1) > fm.horizontalAdvance(QStringLiteral("ANA")) + 12);
        total = 0;
        for (int c = 0; c < 3; ++c)
            total += grade.columnWidth(c);
        QVERIFY2(total <= grade.viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(total).arg(grade.viewport()->width())));
        QVERIFY(cabe(0, cnpj));
        QCOMPARE(grade.horizontalScrollBar()->maximum(), 0);
        // Wide enough, everything shows whole.
        grade.resize(1400, 200);
        QTRY_VERIFY(cabe(1, nome) && cabe(2, cidade) && cabe(0, cnpj));
    }
};

RAVELO_TEST_MAIN(TesteCaixasTexto)
#include "tst_caixastexto.moc"
