/*
 * Builds the windows' controls from option structs, giving each its object name where one is
 * passed and its parent, which owns it. Text rules are attached here but enforced later, as the
 * user types, by the validator and by what limitaAoCampo sets up.
 */
#include "ui/Controles.h"

#include "ui/CaixasTexto.h"
#include "ui/DicaTextoCortado.h"
#include "ui/LimiteCampo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

void preparaCaixa(QLineEdit* caixa, const char* nome, const OpcoesCaixa& opcoes) {
    Q_ASSERT(!(opcoes.maiusculas && opcoes.minusculas));
    caixa->setObjectName(QLatin1String(nome));
    if (opcoes.maximo > 0)
        caixa->setMaxLength(opcoes.maximo);
    if (!opcoes.limite.campo.isEmpty())
        limitaAoCampo(caixa, opcoes.limite.conexao, opcoes.limite.tabela, opcoes.limite.campo);
    // The box is the validator's parent not just for ownership: ValidadorCaixa looks at its parent
    // for the maxLength that a text grown by the change of case must still fit.
    if (opcoes.maiusculas || opcoes.minusculas)
        caixa->setValidator(new ValidadorCaixa(opcoes.maiusculas, caixa));
}

QComboBox* combo(QWidget* pai, const char* nome, const OpcoesCombo& opcoes) {
    auto* c = new QComboBox(pai);
    c->setObjectName(QLatin1String(nome));
    // Comes before the validator and the tooltips: a combo has no line edit, and ignores a
    // validator, until it is editable.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(opcoes.itens);
    // Filling an empty combo selects its first item; this undoes that.
    c->setCurrentIndex(-1);
    if (opcoes.maiusculas)
        c->setValidator(new ValidadorCaixa(true, c));
    if (!opcoes.limite.campo.isEmpty())
        limitaAoCampo(c, opcoes.limite.conexao, opcoes.limite.tabela, opcoes.limite.campo);
    if (opcoes.dicaDoTexto) {
        dicaSegueTexto(c->lineEdit());
        mostraTextoCortadoNaDica(c->view());
    }
    return c;
}

QPushButton* botao(QWidget* pai, const char* nome, const QString& texto,
                   const OpcoesBotao& opcoes) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    // With auto-default off, Enter on the focused button is left to Aplicacao::eventFilter, which
    // clicks it.
    b->setAutoDefault(false);
    b->setFocusPolicy(opcoes.foco);
    return b;
}

// `linha` counts label and box pairs: linha 3 puts the label in grid row 6 and the box in row 7.
// The box needs its parent beforehand, since the label takes the same one.
QLabel* campo(QGridLayout* grade, int linha, int coluna, const QString& rotulo, QWidget* caixa,
              const OpcoesCampo& opcoes) {
    auto* l = new QLabel(rotulo, caixa->parentWidget());
    l->setBuddy(caixa);
    grade->addWidget(l, linha * 2, coluna, 1, opcoes.colunas);
    grade->addWidget(caixa, linha * 2 + 1, coluna, 1, opcoes.colunas);
    return l;
}

QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto, const OpcoesRotulo& opcoes) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QLatin1String(nome));
    l->setAlignment(opcoes.alinhamento);
    if (opcoes.dono)
        l->setBuddy(opcoes.dono);
    if (opcoes.cor.isValid()) {
        // An invalid colour skips this, so the label keeps following the inherited palette.
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, opcoes.cor);
        l->setPalette(p);
    }
    if (opcoes.negrito) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QStatusBar* barraStatus(QWidget* pai) {
    auto* s = new QStatusBar(pai);
    s->setObjectName(QStringLiteral("StatusBar1"));
    s->setSizeGripEnabled(false);
    return s;
}
