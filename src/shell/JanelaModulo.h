#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <functional>

// The MDI area module windows open in (the main window's; tests set their own).
QMdiArea* areaPrincipal();
void defineAreaPrincipal(QMdiArea* area);

// Base of the module windows: an MDI child with a sizeable tool-window border
// and only the system-menu icon, placed at left 5, top 5 when shown, closed by
// Esc when the window wants it, freed on close.
class JanelaModulo : public QWidget {
    Q_OBJECT
public:
    explicit JanelaModulo(QWidget* parent = nullptr);

    // The sub-window frame holding this window (null outside an MDI area).
    QMdiSubWindow* moldura() const;
    // The window as the user sees it: the frame, or the widget itself.
    QWidget* janela() const;
    void fecha();
    void trazParaFrente();
    void posiciona(int esquerda, int topo);
    void redimensiona(int largura, int altura);

protected:
    // Run once when the window is first shown (not when a minimised frame is
    // restored) and when it closes; errors go to the default error handler.
    virtual void FormShow() {}
    virtual void FormClose() {}
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // Whether Esc closes the window (through the key handler).
    void defineFechaComEsc(bool fecha) { m_fechaComEsc = fecha; }
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_fechaComEsc = true;
    bool m_mostrada = false;
};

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
    janela->setAttribute(Qt::WA_DeleteOnClose);
    if (QMdiArea* area = areaPrincipal()) {
        QMdiSubWindow* sub =
            area->addSubWindow(janela, Qt::SubWindow | Qt::Tool | Qt::WindowTitleHint |
                                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowIcon(QIcon());
    }
    janela->janela()->show();
    janela->trazParaFrente();
    return janela;
}

// What the tree menu opens at each position.
struct EntradaModulo {
    std::function<QWidget*()> janelaAberta; // the open window, or null
    std::function<void()> abre;             // creates and shows it
};
void registraModulo(int posicao, EntradaModulo entrada);
const EntradaModulo* moduloDaPosicao(int posicao);
