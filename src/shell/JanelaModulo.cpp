#include "shell/JanelaModulo.h"

#include "ui/Aplicacao.h"
#include <QHash>

#include <QCloseEvent>
#include <QKeyEvent>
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
    protegido([this] { FormClose(); });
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
