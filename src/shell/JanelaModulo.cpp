#include "shell/JanelaModulo.h"

#include "ui/Aplicacao.h"
#include "ui/Controles.h"
#include <QHash>

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>

namespace {
QPointer<QMdiArea>& areaGuardada() {
    static QPointer<QMdiArea> area;
    return area;
}
QHash<int, EntradaModulo>& tabelaModulos() {
    static QHash<int, EntradaModulo> tabela;
    return tabela;
}

// The window whose menus the focus is in: the module window holding it, else
// its top-level window (the main window's own menu bar).
QWidget* donoDosMenus(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (qobject_cast<JanelaModulo*>(w) || w->isWindow())
            return w;
    return nullptr;
}

// The module windows live inside the main window, so their menu bars and the
// main window's share one top-level window and Qt finds the same mnemonic
// twice. The menus of the window holding the focus answer first; and an Esc
// pressed while a list, completer or menu is open belongs to that pop-up, not
// to the window's "Sair".
class FiltroTeclasModulo : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::ShortcutOverride) {
            auto* tecla = static_cast<QKeyEvent*>(evento);
            const Qt::KeyboardModifiers mods = tecla->modifiers() & ~Qt::KeypadModifier;
            if (tecla->key() == Qt::Key_Escape && mods == Qt::NoModifier &&
                QApplication::activePopupWidget()) {
                tecla->accept(); // delivered as a key press to the pop-up, which closes
                return true;
            }
            if (objeto == QApplication::focusWidget() && mods == Qt::AltModifier)
                if (QAction* menu = menuDoMnemonico(QApplication::focusWidget(), tecla->key())) {
                    m_menu = menu;
                    m_tecla = tecla->key();
                    tecla->accept(); // no shortcut: the key press comes here next
                    return true;
                }
        } else if (evento->type() == QEvent::KeyPress && m_menu) {
            auto* tecla = static_cast<QKeyEvent*>(evento);
            QPointer<QAction> menu = m_menu;
            m_menu = nullptr;
            if (tecla->key() == m_tecla && menu) {
                abre(menu);
                return true;
            }
        }
        return QObject::eventFilter(objeto, evento);
    }

private:
    static QAction* menuDoMnemonico(QWidget* foco, int tecla) {
        QWidget* dono = donoDosMenus(foco);
        if (!dono)
            return nullptr;
        const QKeySequence procurada(QKeyCombination(Qt::AltModifier, Qt::Key(tecla)));
        for (QMenuBar* barra : dono->findChildren<QMenuBar*>()) {
            if (!barra->isVisible() || donoDosMenus(barra) != dono)
                continue;
            for (QAction* a : barra->actions())
                if (a->isVisible() && a->isEnabled() && !a->isSeparator() &&
                    QKeySequence::mnemonic(a->text()) == procurada)
                    return a;
        }
        return nullptr;
    }

    // As the menu bar does for its own mnemonic: the menu opens with its
    // first item highlighted; an item of the bar itself is run.
    static void abre(QAction* acao) {
        QMenu* menu = acao->menu();
        if (!menu) {
            protegido([acao] { acao->trigger(); });
            return;
        }
        for (QObject* o : acao->associatedObjects())
            if (auto* barra = qobject_cast<QMenuBar*>(o)) {
                barra->setActiveAction(acao);
                break;
            }
        for (QAction* item : menu->actions())
            if (item->isVisible() && item->isEnabled() && !item->isSeparator()) {
                menu->setActiveAction(item);
                break;
            }
    }

    QPointer<QAction> m_menu;
    int m_tecla = 0;
};

void instalaFiltroTeclas() {
    static QPointer<FiltroTeclasModulo> filtro;
    if (filtro || !qApp)
        return;
    filtro = new FiltroTeclasModulo(qApp);
    qApp->installEventFilter(filtro);
}

// The window that opened another gets the focus back when that one closes.
void reativaAoFechar(JanelaModulo* aberta, QMdiSubWindow* abridor) {
    QObject::connect(aberta, &JanelaModulo::fechada, abridor, [abridor] {
        // After the area has made a window of its own choice active.
        QTimer::singleShot(0, abridor, [abridor] {
            const auto* modulo = qobject_cast<JanelaModulo*>(abridor->widget());
            if (abridor->isHidden() || (modulo && modulo->encerrada()))
                return;
            if (QMdiArea* area = abridor->mdiArea())
                area->setActiveSubWindow(abridor);
        });
    });
}

} // namespace

void instalaJanelaModulo(JanelaModulo* janela) {
    janela->setAttribute(Qt::WA_DeleteOnClose);
    if (QMdiArea* area = areaPrincipal()) {
        // currentSubWindow: still known while another top-level window is active.
        QMdiSubWindow* abridor = area->currentSubWindow();
        QMdiSubWindow* sub =
            area->addSubWindow(janela, Qt::SubWindow | Qt::Tool | Qt::WindowTitleHint |
                                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowIcon(janela->windowIcon()); // the application's, not the toolkit's logo
        if (abridor && abridor != sub)
            reativaAoFechar(janela, abridor);
    }
    janela->janela()->show();
    janela->trazParaFrente();
}

QMdiArea* areaPrincipal() {
    return areaGuardada();
}

void defineAreaPrincipal(QMdiArea* area) {
    areaGuardada() = area;
}

JanelaModulo::JanelaModulo(QWidget* parent) : QWidget(parent) {
    instalaFiltroTeclas();
}

JanelaModulo::~JanelaModulo() = default;

void JanelaModulo::encerra() {
    if (m_encerrada)
        return;
    m_encerrada = true;
    protegido([this] { FormClose(); });
    emit fechada();
}

MenuArquivo JanelaModulo::criaMenuArquivo(QBoxLayout* raiz, std::function<void()> aoSair,
                                          const QString& arquivo, const QString& sair) {
    MenuArquivo m;
    m.MainMenu1 = new QMenuBar(this);
    m.MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    m.Arquivo1 = m.MainMenu1->addMenu(arquivo);
    m.Arquivo1->setObjectName(QStringLiteral("Arquivo1"));
    m.Sair1 = m.Arquivo1->addAction(sair);
    m.Sair1->setObjectName(QStringLiteral("Sair1"));
    m.Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    // Esc works wherever the focus is inside this window, and only there.
    m.Sair1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m.Sair1);
    if (!aoSair)
        aoSair = [this] { fecha(); };
    connect(m.Sair1, &QAction::triggered, this, [aoSair] { protegido(aoSair); });
    raiz->setMenuBar(m.MainMenu1);
    return m;
}

QVBoxLayout* JanelaModulo::montaMoldura(const OpcoesMoldura& opcoes) {
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(opcoes.margens);
    raiz->setSpacing(opcoes.espacamento);
    const MenuArquivo menu = criaMenuArquivo(raiz, opcoes.aoSair, opcoes.arquivo, opcoes.sair);
    MainMenu1 = menu.MainMenu1;
    Arquivo1 = menu.Arquivo1;
    Sair1 = menu.Sair1;
    // The window's controls take all the height the status bar leaves.
    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(0, 0, 0, 0);
    corpo->setSpacing(opcoes.espacamento);
    raiz->addLayout(corpo, 1);
    StatusBar1 = barraStatus(this);
    raiz->addWidget(StatusBar1);
    return corpo;
}

QMdiSubWindow* JanelaModulo::moldura() const {
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

QWidget* JanelaModulo::janela() const {
    if (QMdiSubWindow* m = moldura())
        return m;
    return const_cast<JanelaModulo*>(this);
}

void JanelaModulo::fecha() {
    janela()->close();
}

void JanelaModulo::trazParaFrente() {
    if (QMdiSubWindow* m = moldura()) {
        // A frame with only the system-menu icon offers no restore of its own.
        if (m->isMinimized())
            m->showNormal();
        if (QMdiArea* area = m->mdiArea())
            area->setActiveSubWindow(m);
        m->raise();
    } else {
        raise();
        activateWindow();
    }
}

void JanelaModulo::posiciona(int esquerda, int topo) {
    janela()->move(esquerda, topo);
}

void JanelaModulo::redimensiona(int largura, int altura) {
    janela()->resize(largura, altura);
}

void JanelaModulo::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous() && !m_mostrada) {
        m_mostrada = true;
        protegido([this] { FormShow(); });
    }
}

void JanelaModulo::closeEvent(QCloseEvent* event) {
    encerra();
    QWidget::closeEvent(event);
}

void JanelaModulo::keyPressEvent(QKeyEvent* event) {
    if (m_fechaComEsc && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        fecha();
        return;
    }
    QWidget::keyPressEvent(event);
}

void registraModulo(int posicao, EntradaModulo entrada) {
    tabelaModulos().insert(posicao, std::move(entrada));
}

const EntradaModulo* moduloDaPosicao(int posicao) {
    auto it = tabelaModulos().constFind(posicao);
    return it == tabelaModulos().constEnd() ? nullptr : &it.value();
}
