/*
 * Offers four kinds of label and starts the one chosen. The issuer choice opens another window and
 * closes this one. The three client choices first load the shared query MD->Query1, then build a
 * report over it, show the preview and close the menu once that returns. With nothing chosen the
 * button does nothing and the menu stays open.
 */
#include "labels/TMenuImpEtiquetasForm1.h"

#include "data/MD.h"
#include "labels/SelecaoEtiquetas.h"
#include "labels/TDadosEmitenteForm1.h"
#include "labels/TRelatEtiquetasClientesForm1.h"
#include "platform/relatorio/RelatorioEtiquetas.h"
#include "ui/Aplicacao.h"
#include "ui/Controles.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QVBoxLayout>

TMenuImpEtiquetasForm1* MenuImpEtiquetasForm1 = nullptr;

TMenuImpEtiquetasForm1::TMenuImpEtiquetasForm1(QWidget* parent) : JanelaModulo(parent) {
    setObjectName(QStringLiteral("MenuImpEtiquetasForm1"));
    setWindowTitle(QStringLiteral("Menu Impressão"));
    montaTela();
    connect(SpeedButton1, &QPushButton::clicked, this,
            trata(this, &TMenuImpEtiquetasForm1::SpeedButton1Click));
}

void TMenuImpEtiquetasForm1::montaTela() {
    QVBoxLayout* raiz = montaMoldura();

    GroupBox1 = new QGroupBox(QStringLiteral("Tipo de Impressão"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grupo = new QVBoxLayout(GroupBox1);
    // The shared parent GroupBox1 is what makes the four buttons exclude one another.
    auto radio = [&](const char* nome, const QString& texto) {
        auto* r = new QRadioButton(texto, GroupBox1);
        r->setObjectName(QLatin1String(nome));
        grupo->addWidget(r);
        return r;
    };
    RadioButton1 = radio("RadioButton1", QStringLiteral("Etiquetas do Emitente"));
    RadioButton2 = radio("RadioButton2", QStringLiteral("Etiquetas P.F."));
    RadioButton3 = radio("RadioButton3", QStringLiteral("Etiquetas P.J."));
    RadioButton4 = radio("RadioButton4", QStringLiteral("Etiquetas de todos os Clientes"));
    raiz->addWidget(GroupBox1);

    SpeedButton1 = botao(this, "SpeedButton1", QStringLiteral("&OK"), {.foco = Qt::NoFocus});
    raiz->addWidget(SpeedButton1, 0, Qt::AlignRight);
}

void TMenuImpEtiquetasForm1::FormShow() {
    posiciona(5, 5);
    redimensiona(300, 230);
    // No choice until the user makes one.
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) {
        // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
        // lifted for the change and restored afterwards. Without this a choice from an earlier
        // showing would remain.
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(true);
    }
}

void TMenuImpEtiquetasForm1::SpeedButton1Click() {
    if (RadioButton1->isChecked()) {
        // Opens the issuer window, or brings the open one to the front.
        abreJanela(DadosEmitenteForm1);
        fecha();
        return;
    }
    EtiquetasClientes tipo;
    if (RadioButton2->isChecked())
        tipo = EtiquetasClientes::PessoaFisica;
    else if (RadioButton3->isChecked())
        tipo = EtiquetasClientes::PessoaJuridica;
    else if (RadioButton4->isChecked())
        tipo = EtiquetasClientes::Todos;
    else
        return;
    // Has to come before the preview: the report takes its rows from MD->Query1, and whatever that
    // query held before is replaced.
    selecionaClientesEtiquetas(MD->Query1, tipo);
    RelatEtiquetasClientesForm1 = new TRelatEtiquetasClientesForm1;
    // Frees the report and clears the global pointer on every exit, including an exception from
    // the preview.
    const auto libera = qScopeGuard([] {
        delete RelatEtiquetasClientesForm1;
        RelatEtiquetasClientesForm1 = nullptr;
    });
    RelatEtiquetasClientesForm1->QuickRep1->preview(window());
    // Closes only after the preview has returned, because the preview was given this window as its
    // parent argument.
    fecha();
}
