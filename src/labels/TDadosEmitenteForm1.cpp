/*
 * Lets the user edit the issuer's address and print it on labels. The boxes are bound to the
 * fields of one table, which is opened when the window shows and closed when it closes. Saving
 * posts that table, while printing hands the same table to a report that lives only as long as its
 * preview.
 */
#include "labels/TDadosEmitenteForm1.h"

#include "labels/TRelatEtiquetasEmitenteForm1.h"
#include "platform/relatorio/RelatorioEtiquetas.h"
#include "ui/Aplicacao.h"
#include "ui/CaixasTexto.h"
#include "ui/Controles.h"
#include "ui/EditDados.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QVBoxLayout>

TDadosEmitenteForm1* DadosEmitenteForm1 = nullptr;

TDadosEmitenteForm1::TDadosEmitenteForm1(QWidget* parent)
    : JanelaModulo(parent), Table1(this, QStringLiteral("DadosEmitente")) {
    setObjectName(QStringLiteral("DadosEmitenteForm1"));
    setWindowTitle(QStringLiteral("Dados do Emitente"));
    montaTela();
    connect(SpeedButton1, &QPushButton::clicked, this,
            trata(this, &TDadosEmitenteForm1::SpeedButton1Click));
    connect(SpeedButton2, &QPushButton::clicked, this,
            trata(this, &TDadosEmitenteForm1::SpeedButton2Click));
}

TDadosEmitenteForm1::~TDadosEmitenteForm1() {
    encerra();
}

void TDadosEmitenteForm1::montaTela() {
    QVBoxLayout* raiz = montaMoldura();

    // The boxes are bound here while the table is still closed; FormShow opens it later.
    auto* campos = new QFormLayout;
    // Names and addresses in upper case; each box takes its field's size.
    const auto linha = [&](const char* nome, const QString& rotulo, const char* campo) {
        auto* e = caixa<EditDados>(this, nome, {.maiusculas = true});
        e->vincula(&Table1, QLatin1String(campo));
        campos->addRow(rotulo, e);
        return e;
    };
    DBEdit1 = linha("DBEdit1", QStringLiteral("Nome:"), "Nome");
    DBEdit2 = linha("DBEdit2", QStringLiteral("Endereço:"), "Endereco");
    DBEdit3 = linha("DBEdit3", QStringLiteral("Bairro:"), "Bairro");
    DBEdit4 = linha("DBEdit4", QStringLiteral("Cidade:"), "Cidade");
    DBEdit5 = linha("DBEdit5", QStringLiteral("Estado:"), "Estado");
    DBEdit6 = linha("DBEdit6", QStringLiteral("Cep:"), "Cep");
    raiz->addLayout(campos);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    // Without a focus policy the buttons leave the cursor in the box being typed in when they are
    // clicked.
    SpeedButton1 = botao(this, "SpeedButton1", QStringLiteral("&Imprimir"), {.foco = Qt::NoFocus});
    SpeedButton2 = botao(this, "SpeedButton2", QStringLiteral("&Gravar"), {.foco = Qt::NoFocus});
    botoes->addWidget(SpeedButton1);
    botoes->addWidget(SpeedButton2);
    raiz->addLayout(botoes);

    usaFonteFixa(this);
}

void TDadosEmitenteForm1::FormShow() {
    posiciona(5, 5);
    redimensiona(460, 260);
    Table1.open();
}

void TDadosEmitenteForm1::FormClose() {
    Table1.close();
}

void TDadosEmitenteForm1::SpeedButton1Click() {
    // The labels show the row as typed, saved or not.
    RelatEtiquetasEmitenteForm1 = new TRelatEtiquetasEmitenteForm1(&Table1);
    // Frees the report and resets the global pointer on every way out, also when the preview
    // throws, so the pointer is not left dangling.
    const auto libera = qScopeGuard([] {
        delete RelatEtiquetasEmitenteForm1;
        RelatEtiquetasEmitenteForm1 = nullptr;
    });
    // The report reads Table1 while it produces labels, so the table has to stay open until this
    // returns.
    RelatEtiquetasEmitenteForm1->QuickRep1->preview(window());
}

void TDadosEmitenteForm1::SpeedButton2Click() {
    Table1.edit(); // an empty table starts its one row
    Table1.post();
    // Puts the cursor back on the name, ready for another correction.
    DBEdit1->setFocus();
}
