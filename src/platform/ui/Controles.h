#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QWidget;

// The controls the windows build over and over, each with its options spelt
// out where it is made (`caixa(pai, "Edit1", {.maiusculas = true})`): what a
// box does to typed text is a rule of the box, never a hidden default.

// A stored field a box or combo is limited to (its declared size).
struct CampoTabela {
    QString conexao{};
    QString tabela{};
    QString campo{};
};

struct OpcoesCaixa {
    bool maiusculas = false; // typed and pasted text turned into upper case
    bool minusculas = false; // ... into lower case (e-mail addresses)
    int maximo = 0;          // most characters; 0: no limit of its own
    CampoTabela limite{};    // no more than the field stores, when named
};

// Prepares a line edit (or a subclass: EditDados) as `caixa` describes.
void preparaCaixa(QLineEdit* caixa, const char* nome, const OpcoesCaixa& opcoes);

template <class Caixa = QLineEdit>
Caixa* caixa(QWidget* pai, const char* nome, const OpcoesCaixa& opcoes = {}) {
    auto* e = new Caixa(pai);
    preparaCaixa(e, nome, opcoes);
    return e;
}

// An editable combo box whose typed text adds no item; none is chosen at first.
struct OpcoesCombo {
    QStringList itens{};
    bool maiusculas = false;
    CampoTabela limite{};
    bool dicaDoTexto = false; // long texts read whole in the tooltips (address lists)
};
QComboBox* combo(QWidget* pai, const char* nome, const OpcoesCombo& opcoes = {});

// A push button that is never the default button. `foco`: Qt::NoFocus for a
// speed button whose click leaves the focus where it was, Qt::TabFocus for
// one reached by Tab but not taking the focus on a click.
struct OpcoesBotao {
    Qt::FocusPolicy foco = Qt::StrongFocus;
};
QPushButton* botao(QWidget* pai, const char* nome, const QString& texto,
                   const OpcoesBotao& opcoes = {});

// A label above its box in a grid (rows of two grid lines: label, box); the
// label's Alt letter gives the box the focus.
struct OpcoesCampo {
    int colunas = 1;
};
QLabel* campo(QGridLayout* grade, int linha, int coluna, const QString& rotulo, QWidget* caixa,
              const OpcoesCampo& opcoes = {});

struct OpcoesRotulo {
    QWidget* dono = nullptr; // the control its Alt letter gives the focus to
    Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    QColor cor{}; // text colour; invalid: the palette's
    bool negrito = false;
};
QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto,
               const OpcoesRotulo& opcoes = {});

// The status bar "StatusBar1" at the foot of a window (no size grip: the
// window's own frame is sized).
QStatusBar* barraStatus(QWidget* pai);
