#include "clients/TLocalizarClientesForm1.h"

#include "clients/OperacoesClientes.h"
#include "clients/TCadClientesForm1.h"
#include "data/MD.h"
#include "ui/Aplicacao.h"
#include "ui/CaixasTexto.h"
#include "ui/Controles.h"
#include "ui/GradeDados.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

TLocalizarClientesForm1* LocalizarClientesForm1 = nullptr;

TLocalizarClientesForm1::TLocalizarClientesForm1(QWidget* parent) : JanelaModulo(parent) {
    setObjectName(QStringLiteral("LocalizarClientesForm1"));
    setWindowTitle(QStringLiteral("Localiza um Cliente"));

    QVBoxLayout* raiz = montaMoldura({.aoSair = [this] { BitBtn2Click(); }});

    GroupBox1 = new QGroupBox(QStringLiteral("PESQUISAR"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grupo = new QVBoxLayout(GroupBox1);
    auto* nome = new QLabel(QStringLiteral("Nome"), GroupBox1);
    Edit1 = caixa(GroupBox1, "Edit1", {.maiusculas = true});
    nome->setBuddy(Edit1);
    grupo->addWidget(nome);
    grupo->addWidget(Edit1);
    DBGrid1 = new GradeDados(GroupBox1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(&MD->Query1,
                        {{QStringLiteral("CodCliente"), QStringLiteral("Cód. Cliente")},
                         {QStringLiteral("CPF"), QStringLiteral("CPF")},
                         {QStringLiteral("CNPJ"), QStringLiteral("CNPJ")},
                         {QStringLiteral("Nome"), QStringLiteral("Nome")}});
    grupo->addWidget(DBGrid1, 1);
    raiz->addWidget(GroupBox1, 1);

    BitBtn2 = botao(this, "BitBtn2", QStringLiteral("&OK"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BitBtn2);
    raiz->addLayout(botoes);
    usaFonteFixa(this);
    // The fields' widths in the client table.
    // No "Município": the client row's city is never filled (addresses keep
    // theirs), so the column was empty in every row.
    defineLarguras(DBGrid1, {11, 14, 18, 54});

    Edit1->installEventFilter(this);
    // A row is picked as "&OK" picks it: double-click or Enter on the grid.
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            trata(this, &TLocalizarClientesForm1::BitBtn2Click));
    connect(Edit1, &QLineEdit::textChanged, this,
            trata(this, &TLocalizarClientesForm1::Edit1Change));
    connect(BitBtn2, &QPushButton::clicked, this,
            trata(this, &TLocalizarClientesForm1::BitBtn2Click));
}

TLocalizarClientesForm1::~TLocalizarClientesForm1() {
    encerra();
}

bool TLocalizarClientesForm1::eventFilter(QObject* objeto, QEvent* event) {
    // Every key released in the box searches again, arrows included; but only
    // a key pressed in the box: the release of the Enter or Esc that closed a
    // message box (or this window) lands here too, and searching again would
    // raise the same error box again, endlessly.
    if (objeto == Edit1 && event->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(event);
        m_teclasNaCaixa.insert(tecla->key());
    }
    if (objeto == Edit1 && event->type() == QEvent::KeyRelease) {
        const auto* tecla = static_cast<QKeyEvent*>(event);
        const bool daCaixa = tecla->isAutoRepeat() ? m_teclasNaCaixa.contains(tecla->key())
                                                   : m_teclasNaCaixa.remove(tecla->key());
        if (daCaixa && !encerrada())
            protegido([this] { Edit1KeyUp(); });
    }
    if (objeto == Edit1 && event->type() == QEvent::FocusOut)
        m_teclasNaCaixa.clear();
    if (objeto == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (!encerrada())
                protegido([this] { BitBtn2Click(); });
            return true;
        }
    }
    return JanelaModulo::eventFilter(objeto, event);
}

void TLocalizarClientesForm1::FormShow() {
    redimensiona(620, 400);
    centraNaTela();
    // The MDI area may still place a new sub-window when it first shows it.
    QTimer::singleShot(0, this, [this] { centraNaTela(); });
    MD->Query1.close();
    Edit1->clear();
    Edit1->setFocus();
}

// Centred on the screen, kept inside the main area where the module windows
// live.
void TLocalizarClientesForm1::centraNaTela() {
    QMdiSubWindow* m = moldura();
    if (!m || !m->mdiArea())
        return;
    QWidget* area = m->mdiArea()->viewport();
    const QScreen* tela = area->screen() ? area->screen() : QGuiApplication::primaryScreen();
    if (!tela)
        return;
    const QPoint canto =
        area->mapFromGlobal(tela->geometry().center() - QPoint(m->width() / 2, m->height() / 2));
    posiciona(qBound(0, canto.x(), qMax(0, area->width() - m->width())),
              qBound(0, canto.y(), qMax(0, area->height() - m->height())));
}

void TLocalizarClientesForm1::Edit1KeyUp() {
    pesquisaClientes(Edit1->text());
}

void TLocalizarClientesForm1::Edit1Change() {
    if (Edit1->hasFocus() && Edit1->text().isEmpty())
        MD->Query1.close();
}

void TLocalizarClientesForm1::BitBtn2Click() {
    db::Query& q = MD->Query1;
    // Query1 may hold another lookup of the registry (postal codes): only a
    // client row is handed back.
    if (q.active() && !q.isEmpty() && q.fieldIndex(QStringLiteral("CodCliente")) >= 0) {
        const int codigo = q.fieldByName(QStringLiteral("CodCliente")).asInteger();
        db::Query& clientes = MD->QyCadClientes;
        if (clientes.active() && clientes.locate(QStringLiteral("CodCliente"), codigo) &&
            CadClientesForm1)
            CadClientesForm1->Navegar();
    }
    fecha();
}

void TLocalizarClientesForm1::FormClose() {
    if (MD)
        MD->Query1.unprepare();
}
