#pragma once

#include <QMargins>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAction;
class QBoxLayout;
class QMenu;
class QMenuBar;
class QStatusBar;
class QVBoxLayout;

// The MDI area module windows open in (the main window's; tests set their own).
QMdiArea* areaPrincipal();
void defineAreaPrincipal(QMdiArea* area);

// The "Arquivo" menu with its one item "Sair" (shortcut Esc).
struct MenuArquivo {
    QMenuBar* MainMenu1 = nullptr;
    QMenu* Arquivo1 = nullptr;
    QAction* Sair1 = nullptr;
};

// The frame a module window asks for: root layout with these margins, the
// "Arquivo" › "Sair" menu bar at the top and the status bar "StatusBar1" at
// the foot.
struct OpcoesMoldura {
    QMargins margens{4, 0, 4, 0};
    int espacamento = -1;           // between the controls; -1: the style's
    std::function<void()> aoSair{}; // what "Sair" does; empty: closes the window
    QString arquivo = QStringLiteral("&Arquivo");
    QString sair = QStringLiteral("&Sair");
};

// Base of the module windows: an MDI child with a sizeable tool-window border
// and only the system-menu icon, placed at left 5, top 5 when shown, closed by
// Esc when the window wants it, freed on close.
class JanelaModulo : public QWidget {
    Q_OBJECT
public:
    explicit JanelaModulo(QWidget* parent = nullptr);
    ~JanelaModulo() override;

    // The sub-window frame holding this window (null outside an MDI area).
    QMdiSubWindow* moldura() const;
    // The window as the user sees it: the frame, or the widget itself.
    QWidget* janela() const;
    void fecha();
    // Makes it the active window, restored first when its frame is minimised.
    void trazParaFrente();
    void posiciona(int esquerda, int topo);
    void redimensiona(int largura, int altura);

    // True once the window has started closing (FormClose has run).
    bool encerrada() const { return m_encerrada; }

    // The frame's parts, once montaMoldura has built them.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* Arquivo1 = nullptr;
    QAction* Sair1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

signals:
    // Emitted once when the window closes, after FormClose. The window that
    // opened this one connects it with itself as context, so the hand-off
    // happens only while the opener is still open.
    void fechada();

protected:
    // Run once when the window is first shown (not when a minimised frame is
    // restored) and once when it closes; errors go to the default error handler.
    virtual void FormShow() {}
    virtual void FormClose() {}
    // Runs FormClose and emits fechada(), the first time only. Windows call it
    // from their destructor too, so a window destroyed without a close event
    // still lets go of the shared data sets.
    void encerra();

    // Puts the menu bar "Arquivo" › "Sair" (Esc, within this window only) at the
    // top of `raiz`; "Sair" runs `aoSair`, or closes the window when it is empty.
    MenuArquivo criaMenuArquivo(QBoxLayout* raiz, std::function<void()> aoSair = {},
                                const QString& arquivo = QStringLiteral("&Arquivo"),
                                const QString& sair = QStringLiteral("&Sair"));
    // Builds the window's frame (OpcoesMoldura) and returns the layout its
    // controls go in, between the menu bar and the status bar.
    QVBoxLayout* montaMoldura(const OpcoesMoldura& opcoes = {});
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // Whether Esc closes the window (through the key handler).
    void defineFechaComEsc(bool fecha) { m_fechaComEsc = fecha; }
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_fechaComEsc = true;
    bool m_mostrada = false;
    bool m_encerrada = false;
};

// Puts a new module window in the main area (its frame: sizeable tool-window
// border with only the system-menu icon) and shows it in the normal state,
// so the user can always reach it. The sub-window active at that moment
// opened it: it is made active again when this one closes, if it still lives.
void instalaJanelaModulo(JanelaModulo* janela);

// Opens a module window in the main area, or brings it to the front when its
// reference is set. The reference is emptied when the window is destroyed.
template <class T> T* abreJanela(T*& referencia) {
    if (referencia) {
        referencia->trazParaFrente();
        return referencia;
    }
    T* janela = new T;
    referencia = janela;
    QObject::connect(janela, &QObject::destroyed, [&referencia, janela] {
        if (referencia == janela)
            referencia = nullptr;
    });
    instalaJanelaModulo(janela);
    return janela;
}

// What the tree menu opens at each position.
struct EntradaModulo {
    std::function<QWidget*()> janelaAberta; // the open window, or null
    std::function<void()> abre;             // creates and shows it
};
void registraModulo(int posicao, EntradaModulo entrada);
// The tree position `posicao` opens the module window held by `referencia`
// (abreJanela), or brings it to the front.
template <class T> void registraJanela(int posicao, T*& referencia) {
    registraModulo(posicao, {[&referencia]() -> QWidget* {
                                 return referencia ? referencia->janela() : nullptr;
                             },
                             [&referencia] { abreJanela(referencia); }});
}
const EntradaModulo* moduloDaPosicao(int posicao);
