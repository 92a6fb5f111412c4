// The window tests' scenario at its end: whatever a test left open is closed
// through the window's own close path, so no window reaches the next test.
#include "CenarioJanelas.h"
#include "Principal.h"

#include "shell/JanelaModulo.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

// Counts its close steps; can refuse to close, as a window that asks first.
class Janela : public JanelaModulo {
public:
    ~Janela() override { encerra(); }
    bool recusa = false;
    static inline int fechamentos = 0;

protected:
    void FormClose() override { ++fechamentos; }
    void closeEvent(QCloseEvent* event) override {
        if (recusa) {
            event->ignore();
            return;
        }
        JanelaModulo::closeEvent(event);
    }
};

Janela* Primeira = nullptr;
Janela* Segunda = nullptr;
Janela* Teimosa = nullptr;

} // namespace

class TesteCenarioJanelas : public QObject {
    Q_OBJECT
private slots:
    void fechaOQueFicouAberto() {
        QWidget anterior; // a window of the test itself, open before the scenario
        anterior.show();
        QPointer<QWidget> avulsa;
        QPointer<QMdiSubWindow> moldura;
        Janela::fechamentos = 0;
        {
            CenarioJanelas c;
            QVERIFY(c.ok);
            CenarioJanelas::abreModulo(Primeira);
            CenarioJanelas::abreModulo(Segunda);
            CenarioJanelas::abreModulo(Teimosa)->recusa = true;
            moldura = Teimosa->moldura();
            avulsa = new QWidget(nullptr, Qt::Tool);
            avulsa->show();
            QCOMPARE(c.area.subWindowList().size(), 3);
            // Refusing the user's close keeps it open...
            moldura->close();
            CenarioJanelas::apagaPendentes();
            QVERIFY(Teimosa);
        }
        // ...but not the scenario's end.
        QVERIFY(!Primeira);
        QVERIFY(!Segunda);
        QVERIFY(!Teimosa);
        QVERIFY(!moldura);
        QCOMPARE(Janela::fechamentos, 3);
        QVERIFY(!avulsa);
        QVERIFY(anterior.isVisible());
        QVERIFY(!areaPrincipal());
    }
};

RAVELO_TEST_MAIN(TesteCenarioJanelas)
#include "tst_shell_cenario.moc"
