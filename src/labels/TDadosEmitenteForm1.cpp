#include "labels/TDadosEmitenteForm1.h"

#include "labels/TRelatEtiquetasEmitenteForm1.h"
#include "platform/relatorio/RelatorioEtiquetas.h"
#include "ui/Aplicacao.h"
#include "ui/CaixasTexto.h"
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
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 0, 4, 0);

    const MenuArquivo menu = criaMenuArquivo(raiz);
    MainMenu1 = menu.MainMenu1;
    Arquivo1 = menu.Arquivo1;
    Sair1 = menu.Sair1;

    auto* campos = new QFormLayout;
    // Names and addresses in upper case; each box takes its field's size.
    auto caixa = [&](const char* nome, const QString& rotulo, const char* campo) {
        auto* e = new EditDados(this);
        e->setObjectName(QLatin1String(nome));
        e->setValidator(new ValidadorCaixa(true, e));
        e->vincula(&Table1, QLatin1String(campo));
        campos->addRow(rotulo, e);
        return e;
    };
    DBEdit1 = caixa("DBEdit1", QStringLiteral("Nome:"), "Nome");
    DBEdit2 = caixa("DBEdit2", QStringLiteral("Endereço:"), "Endereco");
    DBEdit3 = caixa("DBEdit3", QStringLiteral("Bairro:"), "Bairro");
    DBEdit4 = caixa("DBEdit4", QStringLiteral("Cidade:"), "Cidade");
    DBEdit5 = caixa("DBEdit5", QStringLiteral("Estado:"), "Estado");
    DBEdit6 = caixa("DBEdit6", QStringLiteral("Cep:"), "Cep");
    raiz->addLayout(campos);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    auto botao = [&](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        botoes->addWidget(b);
        return b;
    };
    SpeedButton1 = botao("SpeedButton1", QStringLiteral("&Imprimir"));
    SpeedButton2 = botao("SpeedButton2", QStringLiteral("&Gravar"));
    raiz->addLayout(botoes);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    raiz->addWidget(StatusBar1);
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
    const auto libera = qScopeGuard([] {
        delete RelatEtiquetasEmitenteForm1;
        RelatEtiquetasEmitenteForm1 = nullptr;
    });
    RelatEtiquetasEmitenteForm1->QuickRep1->preview(window());
}

void TDadosEmitenteForm1::SpeedButton2Click() {
    Table1.edit(); // an empty table starts its one row
    Table1.post();
    DBEdit1->setFocus();
}
