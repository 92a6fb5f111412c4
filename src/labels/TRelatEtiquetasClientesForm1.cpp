#include "labels/TRelatEtiquetasClientesForm1.h"

#include "data/MD.h"
#include "labels/LayoutsEtiquetas.h"
#include "platform/relatorio/RelatorioEtiquetas.h"

TRelatEtiquetasClientesForm1* RelatEtiquetasClientesForm1 = nullptr;

TRelatEtiquetasClientesForm1::TRelatEtiquetasClientesForm1(QWidget* parent) : QWidget(parent) {
    using namespace etiquetas;
    setObjectName(QStringLiteral("RelatEtiquetasClientesForm1"));
    setWindowTitle(QStringLiteral("Relatório de Etiquetas /// Clientes"));
    QuickRep1 = new relatorio::RelatorioEtiquetas(this);
    QuickRep1->setObjectName(QStringLiteral("QuickRep1"));
    QuickRep1->titulo = QStringLiteral("Relatório de Etiquetas dos Clientes");
    QuickRep1->layout = layoutClientes();
    QuickRep1->setDataSet(&MD->Query1);
    // The band QRSubDetail1.
    QuickRep1->adicionaTexto(relatorio::TextoBanda::doCampo(
        QStringLiteral("QRDBText1"), {kTopoLinha[0], kEsquerda, kLarguraLinha},
        QStringLiteral("Nome")));
    QuickRep1->adicionaTexto(relatorio::TextoBanda::doCampo(
        QStringLiteral("QRDBText2"), {kTopoLinha[1], kEsquerda, kLarguraLinha},
        QStringLiteral("Endereco")));
    QuickRep1->adicionaTexto(relatorio::TextoBanda::doCampo(
        QStringLiteral("QRDBText3"), {kTopoLinha[2], kEsquerda, kLarguraLinha},
        QStringLiteral("Bairro")));
    QuickRep1->adicionaTexto(relatorio::TextoBanda::doCampo(
        QStringLiteral("QRDBText4"), {kTopoLinha[3], kEsquerda, kLarguraCidade},
        QStringLiteral("Cidade")));
    QuickRep1->adicionaTexto(relatorio::TextoBanda::doCampo(
        QStringLiteral("QRDBText5"), {kTopoLinha[3], kEsquerdaEstado, kLarguraEstado},
        QStringLiteral("Estado")));
    QuickRep1->adicionaTexto(relatorio::TextoBanda::rotulo(
        QStringLiteral("QRLabel1"), {kTopoLinha[4], kEsquerda, 0}, QStringLiteral("CEP")));
    QuickRep1->adicionaTexto(relatorio::TextoBanda::doCampo(QStringLiteral("QRDBText6"),
                                                            {kTopoLinha[4], kEsquerdaCepCliente, 0},
                                                            QStringLiteral("Cep")));
}
