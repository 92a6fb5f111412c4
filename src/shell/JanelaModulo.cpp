#include "shell/JanelaModulo.h"

#include "ui/Aplicacao.h"
#include <QHash>

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>

namespace {
QPointer<QMdiArea>& areaGuardada() {
    static QPointer<QMdiArea> area;
    return area;
}
QHash<int, EntradaModulo>& tabelaModulos() {
    static QHash<int, EntradaModulo> tabela;
    return tabela;
}
} // namespace

QMdiArea* areaPrincipal() {
    return areaGuardada();
}

void defineAreaPrincipal(QMdiArea* area) {
    areaGuardada() = area;
}

JanelaModulo::JanelaModulo(QWidget* parent) : QWidget(parent) {}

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
