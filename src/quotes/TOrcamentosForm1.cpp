/*
 * Runs the quote wizard: a client search on page 0, description, date and total on page 1, and one
 * item list on each of pages 2 to 5. PaginaAtual tells which panel is shown, and AVANÇAR and
 * VOLTAR move it one step at a time. Leaving page 0 fixes the client, looks up the stored quotes
 * and prepares the four working tables that the item pages fill. NumeroOrcAtual is 0 for a new
 * quote and otherwise the number of the stored one. Cancelling returns all of this to the empty
 * page 0 through AjustarForm().
 */
#include "quotes/TOrcamentosForm1.h"

#include "clients/OperacoesClientes.h"
#include "clients/TCadClientesForm1.h"
#include "data/MD.h"
#include "quotes/AberturaPdf.h"
#include "quotes/FormatoNumeros.h"
#include "quotes/GradesOrcamento.h"
#include "quotes/ListasOrcamento.h"
#include "quotes/SomaItens.h"
#include "quotes/TOrcamentosExisteForm1.h"
#include "quotes/TabelasTrabalho.h"
#include "quotes/TextoStatus.h"
#include "ui/Aplicacao.h"
#include "ui/CaixasTexto.h"
#include "ui/Controles.h"
#include "ui/Dialogos.h"
#include "ui/GradeDados.h"

#include "Erro.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <functional>

TOrcamentosForm1* OrcamentosForm1 = nullptr;

namespace {

const QString kMsgCampos = QStringLiteral("É necessário preencher todos os campos!");
const QString kMsgLetras = QStringLiteral("Não digite LETRAS nesse campo!");
const QString kMsgCancelar =
    QStringLiteral("Ao CANCELAR A OPERAÇÃO, todo e qualquer lançamento novo ou correção não será "
                   "gravada.\n\nConfirma o CANCELAMENTO DA OPERAÇÃO?");
// Fills the ten places of MaskEdit1's mask, 99/99/9999: 5 March gives "05/03/" and the four digits
// of the year.
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");
const QString kAvisoAvancar =
    QStringLiteral("Preencha a Descrição dos Serviços e o Total para AVANÇAR.");
const QColor kAzulCeu(0xA6, 0xCA, 0xF0);

// A speed button: a click takes no focus, so the box being typed in keeps
// it; Tab reaches it, so the wizard runs from the keyboard too.
const OpcoesBotao kBotaoRapido{.foco = Qt::TabFocus};

// Every page starts hidden. All six sit in the same vertical layout, where a hidden widget takes
// no room, so the page shown gets the whole area.
QFrame* painel(QWidget* pai, const char* nome) {
    auto* p = new QFrame(pai);
    p->setObjectName(QLatin1String(nome));
    p->setFrameShape(QFrame::StyledPanel);
    // Without this the panel would not paint its own background, and the Window colour set below
    // would not show.
    p->setAutoFillBackground(true);
    QPalette cores = p->palette();
    cores.setColor(QPalette::Window, kAzulCeu);
    p->setPalette(cores);
    p->hide();
    return p;
}

// Upper case for what is typed or pasted into a memo.
void memoMaiusculo(QPlainTextEdit* memo) {
    // contentsChange gives the position and the number of characters removed and added. Typing "a"
    // at position 5 gives 5 and 1, so the range 5 to 6 is selected and replaced by "A".
    QObject::connect(memo->document(), &QTextDocument::contentsChange, memo,
                     [memo](int posicao, int, int inseridos) {
                         // A pure deletion adds nothing, so there is nothing to convert.
                         if (inseridos <= 0)
                             return;
                         // The count may take in the document's closing separator.
                         const int fim =
                             qMin(posicao + inseridos, memo->document()->characterCount() - 1);
                         if (fim <= posicao)
                             return;
                         QTextCursor c(memo->document());
                         c.setPosition(posicao);
                         c.setPosition(fim, QTextCursor::KeepAnchor);
                         const QString texto = c.selectedText();
                         const QString maiusculo = QLocale().toUpper(texto);
                         // This also ends the recursion: the replacement below raises the same
                         // signal, and the nested call finds equal text and stops.
                         if (texto == maiusculo)
                             return;
                         // Replacing calls this again with text already upper case.
                         c.insertText(maiusculo);
                     });
}

} // namespace

// The screen is built first, because the connections and event filters below need its widgets to
// exist.
TOrcamentosForm1::TOrcamentosForm1(QWidget* parent) : JanelaModulo(parent) {
    setObjectName(QStringLiteral("OrcamentosForm1"));
    setWindowTitle(QStringLiteral("Orçamentos"));
    montaTela();

    connect(Clientes1, &QAction::triggered, this, trata(this, &TOrcamentosForm1::Clientes1Click));
    connect(SpeedButton1, &QPushButton::clicked, this,
            trata(this, &TOrcamentosForm1::SpeedButton1Click));
    connect(SpeedButton2, &QPushButton::clicked, this,
            trata(this, &TOrcamentosForm1::SpeedButton2Click));
    connect(SpeedButton3, &QPushButton::clicked, this,
            trata(this, &TOrcamentosForm1::SpeedButton3Click));
    connect(SpeedButton4, &QPushButton::clicked, this,
            trata(this, &TOrcamentosForm1::SpeedButton4Click));
    connect(BitBtn1, &QPushButton::clicked, this, trata(this, &TOrcamentosForm1::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, trata(this, &TOrcamentosForm1::BitBtn2Click));
    connect(BitBtn3, &QPushButton::clicked, this, trata(this, &TOrcamentosForm1::BitBtn3Click));
    connect(BitBtn4, &QPushButton::clicked, this, trata(this, &TOrcamentosForm1::BitBtn4Click));
    connect(SpeedButton5, &QPushButton::clicked, this,
            trata(this, &TOrcamentosForm1::SpeedButton5Click));
    connect(SpeedButton6, &QPushButton::clicked, this,
            trata(this, &TOrcamentosForm1::SpeedButton6Click));
    connect(SpeedButton7, &QPushButton::clicked, this,
            trata(this, &TOrcamentosForm1::SpeedButton7Click));
    connect(SpeedButton8, &QPushButton::clicked, this,
            trata(this, &TOrcamentosForm1::SpeedButton8Click));
    connect(Edit2, &QLineEdit::textChanged, this, trata(this, &TOrcamentosForm1::Edit2Change));
    connect(Memo1, &QPlainTextEdit::textChanged, this, trata(this, &TOrcamentosForm1::Memo1Change));
    connect(BotaoUsaSoma, &QPushButton::clicked, this,
            trata(this, &TOrcamentosForm1::BotaoUsaSomaClick));
    connect(BotaoAbrePdf, &QPushButton::clicked, this,
            trata(this, &TOrcamentosForm1::BotaoAbrePdfClick));
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            trata(this, &TOrcamentosForm1::DBGrid1Escolhe));
    // A change of rows in any of the four working tables recalculates the sum, so the code that
    // adds, loads or deletes items has no need to ask for it.
    for (db::Table* t : tabelasTrabalho())
        connect(t, &db::DataSet::rowsChanged, this, trata(this, &TOrcamentosForm1::atualizaSoma));
    Edit1->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    // The filter watches the button's enabled state, so the hint on page 1 follows it whichever
    // method changes it.
    SpeedButton2->installEventFilter(this);
    // The quantity, value and total boxes. They share one treatment of keys, pasting and context
    // menu in eventFilter(); a new numeric box has to be added here to get it.
    m_numericas = {Edit2, Edit4, Edit6, Edit7, Edit9, Edit10, Edit12};
    for (QLineEdit* e : std::as_const(m_numericas)) {
        e->installEventFilter(this);
        // Pasted text of every kind goes through colaNumero: no drops.
        e->setAcceptDrops(false);
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(e, &QWidget::customContextMenuRequested, this, [this, e](const QPoint& ponto) {
            protegido([&] { menuCaixaNumerica(e, ponto); });
        });
    }
}

TOrcamentosForm1::~TOrcamentosForm1() {
    // Done here while the form's own tables and widgets still exist; by the time the base class's
    // destructor runs they are gone.
    encerra();
}

void TOrcamentosForm1::montaTela() {
    QVBoxLayout* raiz = montaMoldura(
        {.margens = {0, 0, 0, 0}, .espacamento = 0, .aoSair = [this] { Sair1Click(); }});
    Cadastros1 = MainMenu1->addMenu(QStringLiteral("&Cadastros"));
    Cadastros1->setObjectName(QStringLiteral("Cadastros1"));
    Clientes1 = Cadastros1->addAction(QStringLiteral("C&lientes"));
    Clientes1->setObjectName(QStringLiteral("Clientes1"));

    auto* paginas = new QVBoxLayout;
    paginas->setContentsMargins(4, 4, 4, 4);

    // Page 0: the client search.
    PanelPesquisa = painel(this, "PanelPesquisa");
    {
        auto* l = new QVBoxLayout(PanelPesquisa);
        GroupBox1 = new QGroupBox(QStringLiteral("PESQUISAR"), PanelPesquisa);
        GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
        auto* g = new QVBoxLayout(GroupBox1);
        Edit1 = caixa(GroupBox1, "Edit1", {.maiusculas = true});
        g->addWidget(rotulo(GroupBox1, "Label1", QStringLiteral("Nome"), {.dono = Edit1}));
        g->addWidget(Edit1);
        DBGrid1 = new GradeDados(GroupBox1);
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        // Binds the grid to MD's query by address, so MD has to exist before the wizard is built.
        DBGrid1->setDataSet(
            &MD->Query1,
            {{QStringLiteral("CodCliente"), QStringLiteral("Cód. Cliente"), Qt::AlignCenter},
             {QStringLiteral("Nome"), QStringLiteral("Nome")},
             {QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), Qt::AlignCenter},
             {QStringLiteral("CPF"), QStringLiteral("CPF"), Qt::AlignCenter}});
        preparaGradeOrcamento(DBGrid1, {});
        g->addWidget(DBGrid1, 1);
        l->addWidget(GroupBox1);
    }
    paginas->addWidget(PanelPesquisa);

    // Page 1: description, date and total.
    PanelServicos = painel(this, "PanelServicos");
    {
        auto* g = new QGridLayout(PanelServicos);
        Memo1 = new QPlainTextEdit(PanelServicos);
        Memo1->setObjectName(QStringLiteral("Memo1"));
        Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab goes on to the next box: a tab character would be stored and printed.
        Memo1->setTabChangesFocus(true);
        memoMaiusculo(Memo1);
        MaskEdit1 = caixa(PanelServicos, "MaskEdit1", {.maximo = 10});
        MaskEdit1->setInputMask(QStringLiteral("99/99/9999;_"));
        // The user cannot type a date: it is set to today on entering page 1, or taken from the
        // stored quote that is reopened.
        MaskEdit1->setEnabled(false);
        Edit2 = caixa(PanelServicos, "Edit2");
        LabelSoma = new QLabel(PanelServicos);
        LabelSoma->setObjectName(QStringLiteral("LabelSoma"));
        BotaoUsaSoma = botao(PanelServicos, "BotaoUsaSoma", QStringLiteral("Usar a &soma"));
        // A click leaves the focus in the box being typed in, as with the navigation buttons.
        BotaoUsaSoma->setFocusPolicy(Qt::TabFocus);
        BotaoUsaSoma->setToolTip(QStringLiteral("O Total passa a ser a soma dos itens"));
        LabelAvisoAvancar = new QLabel(kAvisoAvancar, PanelServicos);
        LabelAvisoAvancar->setObjectName(QStringLiteral("LabelAvisoAvancar"));
        // The description takes the page's whole width.
        g->addWidget(rotulo(PanelServicos, "Label14", QStringLiteral("Descrição dos Serviços"),
                            {.dono = Memo1}),
                     0, 0, 1, 5);
        g->addWidget(Memo1, 1, 0, 1, 5);
        g->addWidget(rotulo(PanelServicos, "Label13", QStringLiteral("Data"), {.dono = MaskEdit1}),
                     2, 0);
        g->addWidget(rotulo(PanelServicos, "Label28", QStringLiteral("Total"), {.dono = Edit2}), 2,
                     1);
        g->addWidget(MaskEdit1, 3, 0);
        g->addWidget(Edit2, 3, 1);
        g->addWidget(LabelSoma, 3, 2);
        g->addWidget(BotaoUsaSoma, 3, 3);
        g->addWidget(LabelAvisoAvancar, 4, 0, 1, 5);
        g->setColumnStretch(4, 1);
        g->setRowStretch(1, 1);
        MaskEdit1->setFixedWidth(110);
        Edit2->setFixedWidth(150);
    }
    paginas->addWidget(PanelServicos);

    // Pages 2 to 5: the item lists.
    Edit3 = caixa(this, "Edit3",
                  {.maiusculas = true, .maximo = tamanhoDescricao(listasOrcamento()[0])});
    // The boxes, buttons and grids of the item pages are created with the form as parent, and
    // painelItens() then moves them into their panel.
    Edit4 = caixa(this, "Edit4");
    BitBtn1 = botao(this, "BitBtn1", QStringLiteral("&Lançar"));
    DBGrid2 = new GradeDados(this);
    SpeedButton5 = botao(this, "SpeedButton5", QStringLiteral("Exclui Serv. Exec."), kBotaoRapido);
    // The null stands for the missing quantity box. The index 0 picks both the list's definition
    // and its working table, and the names go to the labels first and to the grid last.
    PanelServicosExec = painelItens("PanelServicosExec", 0, Edit3, nullptr, Edit4, BitBtn1, DBGrid2,
                                    SpeedButton5, {"Label15", "Label16", "DBGrid2"});
    paginas->addWidget(PanelServicosExec);

    Edit5 = caixa(this, "Edit5",
                  {.maiusculas = true, .maximo = tamanhoDescricao(listasOrcamento()[1])});
    Edit6 = caixa(this, "Edit6");
    Edit7 = caixa(this, "Edit7");
    BitBtn2 = botao(this, "BitBtn2", QStringLiteral("&Lançar"));
    DBGrid3 = new GradeDados(this);
    SpeedButton6 = botao(this, "SpeedButton6", QStringLiteral("Exclui Mat. Util."), kBotaoRapido);
    PanelMatUtilizado = painelItens("PanelMatUtilizado", 1, Edit5, Edit6, Edit7, BitBtn2, DBGrid3,
                                    SpeedButton6, {"Label17", "Label18", "Label19", "DBGrid3"});
    paginas->addWidget(PanelMatUtilizado);

    Edit8 = caixa(this, "Edit8",
                  {.maiusculas = true, .maximo = tamanhoDescricao(listasOrcamento()[2])});
    Edit9 = caixa(this, "Edit9");
    Edit10 = caixa(this, "Edit10");
    BitBtn3 = botao(this, "BitBtn3", QStringLiteral("&Lançar"));
    DBGrid4 = new GradeDados(this);
    SpeedButton7 =
        botao(this, "SpeedButton7", QStringLiteral("Exclui Mat. Conta Cli."), kBotaoRapido);
    PanelMatContCliente =
        painelItens("PanelMatContCliente", 2, Edit8, Edit9, Edit10, BitBtn3, DBGrid4, SpeedButton7,
                    {"Label20", "Label21", "Label22", "DBGrid4"});
    paginas->addWidget(PanelMatContCliente);

    Edit11 = caixa(this, "Edit11",
                   {.maiusculas = true, .maximo = tamanhoDescricao(listasOrcamento()[3])});
    Edit12 = caixa(this, "Edit12");
    BitBtn4 = botao(this, "BitBtn4", QStringLiteral("&Lançar"));
    DBGrid5 = new GradeDados(this);
    SpeedButton8 = botao(this, "SpeedButton8", QStringLiteral("Exclui Serv. Extras"), kBotaoRapido);
    PanelServExtras = painelItens("PanelServExtras", 3, Edit11, nullptr, Edit12, BitBtn4, DBGrid5,
                                  SpeedButton8, {"Label23", "Label24", "DBGrid5"});
    paginas->addWidget(PanelServExtras);
    raiz->addLayout(paginas, 1);

    // The navigation buttons along the bottom.
    auto* botoes = new QHBoxLayout;
    botoes->setContentsMargins(4, 2, 4, 2);
    QFont negrito = font();
    negrito.setBold(true);
    // Alt letters clear of the menu's (A, C) and of "&Lançar" and "Usar a &soma".
    SpeedButton1 = botao(this, "SpeedButton1", QStringLiteral("&VOLTAR"), kBotaoRapido);
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    SpeedButton2 = botao(this, "SpeedButton2", QStringLiteral("AVA&NÇAR"), kBotaoRapido);
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    SpeedButton2->setLayoutDirection(Qt::RightToLeft); // the glyph to the right of the text
    SpeedButton3 = botao(this, "SpeedButton3", QStringLiteral("C&ONCLUIR"), kBotaoRapido);
    SpeedButton3->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    SpeedButton4 = botao(this, "SpeedButton4", QStringLiteral("CANCELAR O&PERAÇÃO"), kBotaoRapido);
    SpeedButton4->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    BotaoAbrePdf = botao(this, "BotaoAbrePdf", QStringLiteral("ABRIR P&DF"), kBotaoRapido);
    BotaoAbrePdf->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    BotaoAbrePdf->setToolTip(
        QStringLiteral("Abre o PDF do orçamento gravado no visualizador do sistema"));
    for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, BotaoAbrePdf}) {
        b->setFont(negrito);
        b->setMinimumHeight(34);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);

    // Three status panels; the wide middle one, m_painel[1], holds the text about the client and
    // the quote.
    const int larguras[3] = {50, 900, 50};
    for (int i = 0; i < 3; ++i) {
        m_painel[i] = new QLabel(StatusBar1);
        m_painel[i]->setFixedWidth(larguras[i]);
        m_painel[i]->setFrameShape(QFrame::Panel);
        m_painel[i]->setFrameShadow(QFrame::Sunken);
        StatusBar1->addWidget(m_painel[i]);
    }
    m_painel[1]->setAlignment(Qt::AlignCenter);

    usaFonteFixa(this);
    // One width for each column: four for the clients, two for a list without Quantidade and three
    // for a list with it.
    defineLarguras(DBGrid1, {12, 54, 18, 14});
    defineLarguras(DBGrid2, {80, 14});
    defineLarguras(DBGrid3, {70, 8, 14});
    defineLarguras(DBGrid4, {70, 8, 14});
    defineLarguras(DBGrid5, {80, 14});
    // The indexes count the grid's columns from 0. Valor is column 1 in a list without Quantidade,
    // as here; in the two material lists Quantidade is column 1 and Valor moves to column 2.
    preparaGradeOrcamento(DBGrid2, {1});
    preparaGradeOrcamento(DBGrid3, {2}, {1});
    preparaGradeOrcamento(DBGrid4, {2}, {1});
    preparaGradeOrcamento(DBGrid5, {1});
}

// Lays out one item page: the boxes under their labels, the add button at the end of that row,
// then the grid and the delete button. `lista` is the position in both listasOrcamento() and
// tabelasTrabalho(). `quantidade` is null exactly for the lists whose temQuantidade is false;
// otherwise the boxes and the grid's columns would disagree.
QFrame* TOrcamentosForm1::painelItens(const char* nome, int lista, QLineEdit* descricao,
                                      QLineEdit* quantidade, QLineEdit* valor, QPushButton* lancar,
                                      GradeDados* grade, QPushButton* excluir,
                                      const QStringList& nomes) {
    const ListaOrcamento& def = listasOrcamento()[lista];
    QFrame* p = painel(this, nome);
    auto* l = new QVBoxLayout(p);
    auto* campos = new QGridLayout;
    // Walks through `nomes`: one label name for each box that exists, then the grid's name. For
    // list 0 it takes Label15 and Label16 and stops at 2, which is DBGrid2; for list 1 it stops at
    // 3, DBGrid3.
    int i = 0;
    int coluna = 0;
    // The description's title is the list's own; a list without quantity has no box for it.
    QLineEdit* const caixas[3] = {descricao, quantidade, valor};
    const QString textos[3] = {def.nome, QStringLiteral("Qtde"), QStringLiteral("Valor")};
    for (int c = 0; c < 3; ++c) {
        QLineEdit* e = caixas[c];
        if (!e)
            continue;
        e->setParent(p);
        campos->addWidget(rotulo(p, qPrintable(nomes[i]), textos[c], {.dono = e}), 0, coluna);
        campos->addWidget(e, 1, coluna);
        if (e != descricao)
            e->setFixedWidth(110);
        // Advanced only for a box that exists, so a list without quantity leaves no empty column
        // and skips no name.
        ++i;
        ++coluna;
    }
    lancar->setParent(p);
    campos->addWidget(lancar, 1, coluna);
    // The description takes the spare width; the other boxes have a fixed one.
    campos->setColumnStretch(0, 1);
    l->addLayout(campos);

    grade->setParent(p);
    grade->setObjectName(nomes[i]);
    QVector<ColunaGrade> colunas = {{def.campoDescricao, def.tituloColuna}};
    if (def.temQuantidade)
        colunas.push_back(
            {QStringLiteral("Quantidade"), QStringLiteral("Quantidade"), Qt::AlignCenter});
    colunas.push_back(
        {QStringLiteral("Valor"), QStringLiteral("Valor"), Qt::AlignRight | Qt::AlignVCenter});
    grade->setDataSet(tabelasTrabalho()[lista], colunas);
    l->addWidget(grade, 1);

    excluir->setParent(p);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(excluir);
    rodape->addStretch();
    l->addLayout(rodape);
    return p;
}

// The order is a contract: it has to match listasOrcamento(), the list indexes passed to
// painelItens(), lanca() and exclui(), and the grids in lanca().
QVector<db::Table*> TOrcamentosForm1::tabelasTrabalho() {
    return {&Table2, &Table3, &Table4, &Table5};
}

void TOrcamentosForm1::showEvent(QShowEvent* event) {
    JanelaModulo::showEvent(event);
    // A click on a speed button would otherwise give the focus to the frame.
    if (QMdiSubWindow* m = moldura())
        m->setFocusPolicy(Qt::NoFocus);
}

bool TOrcamentosForm1::eventFilter(QObject* objeto, QEvent* event) {
    // Once the form has been closed down, events go straight to the base class, so no handler
    // touches tables or queries that were let go.
    if (!encerrada()) {
        // Every key released in the search box searches again, whatever the key.
        if (objeto == Edit1 && event->type() == QEvent::KeyRelease)
            protegido([this] { Edit1KeyUp(); });
        // Enter on a client found picks it, as a double-click does.
        if (objeto == DBGrid1 && event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                protegido([this] { DBGrid1Escolhe(); });
                // Swallowed, so the grid does not handle the same Enter again after the page has
                // changed.
                return true;
            }
        }
        // The hint on page 1 tells what AVANÇAR waits for while it is off.
        if (objeto == SpeedButton2 && event->type() == QEvent::EnabledChange)
            LabelAvisoAvancar->setVisible(!SpeedButton2->isEnabled());
        // The cast gives null for the grid and the button, which also pass through this filter, so
        // they skip the numeric part.
        auto* caixaNumerica = qobject_cast<QLineEdit*>(objeto);
        if (caixaNumerica && m_numericas.contains(caixaNumerica)) {
            if (event->type() == QEvent::KeyPress) {
                bool tratada = false;
                protegido([&] {
                    tratada = Edit2KeyPress(caixaNumerica, static_cast<QKeyEvent*>(event));
                });
                // True keeps the key from the box, either because it was refused or because its
                // text has already been inserted. False lets the box type it as usual.
                if (tratada)
                    return true;
            }
            // The X11 selection, pasted by the middle button.
            if (event->type() == QEvent::MouseButtonRelease &&
                static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) {
                protegido([&] { colaNumero(caixaNumerica, true); });
                // Swallowed, so the box does not paste the raw selection as well.
                return true;
            }
            if (caixaNumerica == Edit2 && event->type() == QEvent::FocusOut) {
                // The check is queued, so the focus change is over before a message box can open
                // and take the focus itself. With the form as context, a call still waiting is
                // dropped if the form is destroyed.
                const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
                // Not when a menu, a message box or another window takes the focus.
                if (motivo != Qt::PopupFocusReason && motivo != Qt::ActiveWindowFocusReason)
                    QMetaObject::invokeMethod(
                        this, [this] { protegido([this] { Edit2Exit(); }); }, Qt::QueuedConnection);
            }
        }
    }
    return JanelaModulo::eventFilter(objeto, event);
}

void TOrcamentosForm1::ligaPesquisaEmFatias() {
    // A search that scans in slices finds its rows after the key release.
    connect(&MD->Query1, &db::DataSet::rowsAppended, this, [this] {
        // Rows may arrive after the user has moved on or emptied the box. They must not switch
        // AVANÇAR on for another page, nor for a search that has been given up.
        if (PaginaAtual == 0 && !Edit1->text().isEmpty())
            protegido([this] { atualizaBotoesPesquisa(); });
    });
}

// Places and sizes the window, then resets the wizard. The frame's border is found as the
// difference of two sizes: a frame 12 wider and 30 higher than the form is resized to 1001 x 637,
// which leaves 989 x 607 inside.
void TOrcamentosForm1::FormShow() {
    ligaPesquisaEmFatias();
    posiciona(5, 5);
    // The client area is 989 x 607; the frame adds its border and title.
    if (QMdiSubWindow* m = moldura())
        m->resize(QSize(989, 607) + (m->size() - size()));
    else
        resize(989, 607);
    AjustarForm();
}

// Brings the wizard back to its starting state, both when it is shown and when a quote is
// cancelled. Whatever was typed and not stored is lost.
void TOrcamentosForm1::AjustarForm() {
    // Set before the boxes are cleared: clearing them calls Edit2Change() and Memo1Change(), which
    // do nothing unless the page is 1.
    PaginaAtual = 0;
    NumeroOrcAtual = 0;
    // The sweep covers every box in the form at any depth, so a box added later is emptied without
    // being named here.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->clear();
    for (QPlainTextEdit* m : findChildren<QPlainTextEdit*>())
        m->clear();
    for (QComboBox* c : findChildren<QComboBox*>())
        c->setCurrentIndex(-1);
    for (QRadioButton* r : findChildren<QRadioButton*>())
        r->setChecked(false);
    for (QCheckBox* c : findChildren<QCheckBox*>())
        c->setChecked(false);
    for (QFrame* p : {PanelServicos, PanelServicosExec, PanelMatUtilizado, PanelMatContCliente,
                      PanelServExtras})
        p->hide();
    PanelPesquisa->show();
    for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, BotaoAbrePdf})
        b->setEnabled(false);
    m_painel[1]->clear();
    PanelPesquisa->raise();
    // The client grid is bound to this query and the list of stored quotes to the next one, so
    // closing them empties both.
    MD->Query1.close();
    MD->Query2.close();
    // The list of stored quotes belongs to the quote just discarded.
    if (OrcamentosExisteForm1)
        OrcamentosExisteForm1->close();
    // This may throw, so it comes after the pages, buttons and queries are reset. An error then
    // leaves only the sum and the focus undone.
    descartaTabelas();
    atualizaSoma();
    Edit1->setFocus();
}

void TOrcamentosForm1::descartaTabelas() {
    // Both vectors are in the same order, so index i gives a table and its own definition.
    const QVector<ListaOrcamento>& listas = listasOrcamento();
    const QVector<db::Table*> tabelas = tabelasTrabalho();
    // Every list is tried, even when one of them fails; the first error is told.
    std::exception_ptr primeiro;
    for (int i = 0; i < listas.size(); ++i) {
        try {
            descartaTabelaTrabalho(*tabelas[i], listas[i]);
        } catch (...) {
            // Keeps the earliest error. If lists 1 and 3 fail, lists 0 and 2 are still discarded
            // and the error of list 1 is the one thrown at the end.
            if (!primeiro)
                primeiro = std::current_exception();
        }
    }
    if (primeiro)
        std::rethrow_exception(primeiro);
}

// Searches with the whole text of the box at each key release, then sets the buttons by the
// result. An empty box means no search: the grid is closed and the four navigation buttons go off.
void TOrcamentosForm1::Edit1KeyUp() {
    const QString texto = Edit1->text();
    if (texto.isEmpty()) {
        MD->Query1.close();
        for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4})
            b->setEnabled(false);
        return;
    }
    try {
        pesquisaClientes(texto);
    } catch (const ErroConversao&) {
        // No client to go on with: the grid empties and AVANÇAR goes off.
        MD->Query1.close();
        SpeedButton2->setEnabled(false);
        SpeedButton4->setEnabled(false);
        // Thrown on after the clean-up, so the caller still learns of the conversion error. Errors
        // of other kinds leave this method without passing through the clean-up.
        throw;
    }
    atualizaBotoesPesquisa();
}

// Turns AVANÇAR and CANCELAR on when the search has a client. Called after each search and again
// whenever a sliced scan adds rows, so a "nothing yet" is corrected as soon as the first row
// comes.
void TOrcamentosForm1::atualizaBotoesPesquisa() {
    db::Query& q = MD->Query1;
    bool achou = false;
    if (q.active() && q.scanning()) {
        // Asking isEmpty() now would read the rest of the scan at once and
        // block the window: look only at the rows found so far.
        QVector<db::DataSet::Row> linhas;
        bool completas = false;
        // No rows to look at and an empty set of rows both count as not found for now.
        achou = q.leadingRows(linhas, completas) && !linhas.isEmpty();
    } else {
        achou = q.active() && !q.isEmpty();
    }
    SpeedButton2->setEnabled(achou);
    SpeedButton4->setEnabled(achou);
}

void TOrcamentosForm1::Edit2Change() {
    atualizaAvancarPagina1();
}

void TOrcamentosForm1::Memo1Change() {
    atualizaAvancarPagina1();
}

void TOrcamentosForm1::atualizaAvancarPagina1() {
    // Either order of typing enables it: the Total first, then the description, too.
    if (PaginaAtual != 1 || encerrada())
        return;
    // Only asks that both have some text. Whether the total is a number is told by Edit2Exit()
    // when the box is left.
    SpeedButton2->setEnabled(!Memo1->toPlainText().isEmpty() && !Edit2->text().isEmpty());
}

void TOrcamentosForm1::Edit2Exit() {
    // Told when the box is left, not only at CONCLUIR.
    if (encerrada() || !isVisible() || PaginaAtual == 0)
        return;
    // An empty total gets no message here; on page 1 it already keeps AVANÇAR off.
    const QString total = Edit2->text();
    if (total.isEmpty() || numeroValido(total))
        return;
    dialogos::mensagem(
        QStringLiteral("O Total '%1' não é um valor numérico válido. Corrija-o antes de CONCLUIR.")
            .arg(total));
}

// Decides on a key for any of the numeric boxes, not only Edit2. True means the key is dealt with
// and must not reach the box. "5" passes, "." goes in as the locale's decimal sign, and "a" or "-"
// brings the message and is dropped.
bool TOrcamentosForm1::Edit2KeyPress(QLineEdit* caixa, QKeyEvent* tecla) {
    const int k = tecla->key();
    // Pasted text is read as a spreadsheet or an e-mail writes numbers.
    if (tecla->matches(QKeySequence::Paste)) {
        // Handled before the Ctrl short cuts below: they would let Ctrl+V through, and the box
        // would paste the text unread.
        colaNumero(caixa);
        return true;
    }
    const bool comControle = tecla->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    // Keys that type nothing (arrows, Home, End, Delete, function keys, the
    // modifiers alone), Tab, Enter, Esc, Alt combinations (menu and button
    // letters) and the Ctrl short cuts (select all, copy, cut, undo) pass:
    // the box gives them their usual meaning.
    if (k == Qt::Key_Escape || k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Backspace ||
        k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Delete || k == Qt::Key_Home ||
        k == Qt::Key_End || comControle || (tecla->modifiers() & Qt::AltModifier))
        return false;
    const QString texto = tecla->text();
    // Arrows, function keys and lone modifiers carry no text and go on to the box.
    if (texto.isEmpty())
        return false;
    if (texto.size() == 1) {
        const QChar c = texto.at(0);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return false;
        if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
            // Both the comma and the point give the locale's decimal sign, so with a Brazilian
            // locale typing 12.5 puts 12,5 in the box.
            caixa->insert(QLocale().decimalPoint());
            return true;
        }
    }
    // Anything else is kept out of the box: what reads it later needs a number.
    dialogos::mensagem(kMsgLetras);
    return true;
}

// Puts the clipboard's number at the cursor, in place of any selected text. With `selecao` it
// reads the X11 selection instead of the clipboard. The box changes only when numeroColado()
// accepts the text.
void TOrcamentosForm1::colaNumero(QLineEdit* caixa, bool selecao) {
    const QString colado =
        QGuiApplication::clipboard()->text(selecao ? QClipboard::Selection : QClipboard::Clipboard);
    // Blank text is passed over silently; the message is for text that has something in it.
    if (colado.trimmed().isEmpty())
        return;
    const std::optional<QString> numero = numeroColado(colado);
    if (!numero) {
        dialogos::mensagem(QStringLiteral("'%1' não é um valor numérico: cole nesse campo apenas "
                                          "números, como 1234,56 ou 1.234,56.")
                               .arg(colado.trimmed()));
        return;
    }
    // Inserts rather than replaces the whole box, as an ordinary paste does, and what
    // numeroColado() returned rather than the raw text.
    caixa->insert(*numero);
}

void TOrcamentosForm1::menuCaixaNumerica(QLineEdit* caixa, const QPoint& ponto) {
    // The box's editing menu, with "Colar" reading the number the way Ctrl+V
    // does (the toolkit's own menu would paste the text as it is).
    QMenu menu(caixa);
    menu.setObjectName(QStringLiteral("MenuCaixaNumerica"));
    // Read once before the menu opens; cutting, copying and deleting need a selection.
    const bool selecao = caixa->hasSelectedText();
    const auto item = [&](const QString& texto, const QKeySequence& atalho, bool ativo,
                          const std::function<void()>& acao) {
        QAction* a = menu.addAction(texto);
        a->setShortcut(atalho);
        a->setEnabled(ativo);
        // The action is captured by value: the reference ends with each call of `item`, while the
        // slot runs later, inside exec().
        connect(a, &QAction::triggered, caixa, [acao] { protegido(acao); });
    };
    item(QStringLiteral("&Desfazer"), QKeySequence::Undo, caixa->isUndoAvailable(),
         [caixa] { caixa->undo(); });
    item(QStringLiteral("&Refazer"), QKeySequence::Redo, caixa->isRedoAvailable(),
         [caixa] { caixa->redo(); });
    menu.addSeparator();
    item(QStringLiteral("Recor&tar"), QKeySequence::Cut, selecao, [caixa] { caixa->cut(); });
    item(QStringLiteral("&Copiar"), QKeySequence::Copy, selecao, [caixa] { caixa->copy(); });
    // Offered for any text in the clipboard; colaNumero() decides whether it is a number and tells
    // the user if not.
    item(QStringLiteral("Co&lar"), QKeySequence::Paste,
         !QGuiApplication::clipboard()->text().isEmpty(), [this, caixa] { colaNumero(caixa); });
    item(QStringLiteral("E&xcluir"), QKeySequence(), selecao, [caixa] { caixa->del(); });
    menu.addSeparator();
    item(QStringLiteral("Selecionar &tudo"), QKeySequence::SelectAll, !caixa->text().isEmpty(),
         [caixa] { caixa->selectAll(); });
    // Blocks until the menu closes, which is why the menu can live on the stack and the lambdas
    // can use the box.
    menu.exec(caixa->mapToGlobal(ponto));
}

void TOrcamentosForm1::DBGrid1Escolhe() {
    // An enabled AVANÇAR on page 0 means that the search found a client, so a double-click or
    // Enter on an empty grid does nothing.
    if (PaginaAtual == 0 && SpeedButton2->isEnabled())
        SpeedButton2Click();
}

void TOrcamentosForm1::atualizaSoma() {
    // Closing lets go of the tables; the sum has no one to show it to.
    if (encerrada())
        return;
    // Kept in m_soma, so "Usar a soma" takes the same figure that the label shows.
    m_soma = somaDosItens(tabelasTrabalho());
    LabelSoma->setText(QStringLiteral("Soma dos itens: %1").arg(formataValor(m_soma)));
}

void TOrcamentosForm1::BotaoUsaSomaClick() {
    // Setting the text raises Edit2Change(), which may switch AVANÇAR on if the description is
    // already filled in.
    Edit2->setText(formataValor(m_soma));
}

void TOrcamentosForm1::BotaoAbrePdfClick() {
    // MostraStatus() enables this button only while NumeroOrcAtual is above 0.
    abrePdfOrcamento(NumeroOrcAtual);
}

// Swaps two pages. The focus comes last, because a box inside a panel that is still hidden could
// not take it yet.
void TOrcamentosForm1::trocaPagina(QFrame* sai, QFrame* entra, QWidget* foco) {
    sai->hide();
    entra->show();
    entra->raise();
    foco->setFocus();
}

// Goes one page forward. The page number is raised first, so each case stands for the page being
// entered. Entering page 1 also starts the quote for the current client; the later pages only swap
// panels and, at the end, change buttons.
void TOrcamentosForm1::SpeedButton2Click() {
    if (PaginaAtual >= 5)
        return;
    ++PaginaAtual;
    switch (PaginaAtual) {
    case 1: {
        // A move that stops half way stays on page 0.
        auto volta = qScopeGuard([this] { PaginaAtual = 0; });
        // The client is the current row of the search grid.
        db::Query& q = MD->Query1;
        CodClienteAtual = q.fieldByName(QStringLiteral("CodCliente")).asInteger();
        NomeClienteAtual = q.fieldByName(QStringLiteral("Nome")).asString();
        // Needs CodClienteAtual from above. It comes before the boxes are cleared: the list of
        // stored quotes is shown without waiting for an answer, so a quote can only be picked, and
        // its data copied in, after the clearing below.
        BuscarOrcamento();
        for (QLineEdit* e : {Edit2, Edit3, Edit4, MaskEdit1})
            e->clear();
        Memo1->clear();
        trocaPagina(PanelPesquisa, PanelServicos, Memo1);
        // After the loop above, which empties this box too.
        MaskEdit1->setText(QDate::currentDate().toString(kFormatoData));
        // From here the move counts as done. An exception before this point, from the query or the
        // working tables, puts PaginaAtual back to 0.
        volta.dismiss();
        SpeedButton1->setEnabled(true);
        // Total and description have just been emptied, so AVANÇAR waits until both are filled.
        SpeedButton2->setEnabled(false);
        SpeedButton4->setEnabled(true);
        // NumeroOrcAtual is 0 at this point, so this also switches the PDF button off.
        MostraStatus();
        break;
    }
    case 2:
        // AVANÇAR is on when page 2 is reached and stays on until page 5, so the cases between
        // leave the buttons alone.
        trocaPagina(PanelServicos, PanelServicosExec, Edit3);
        break;
    case 3:
        trocaPagina(PanelServicosExec, PanelMatUtilizado, Edit5);
        break;
    case 4:
        trocaPagina(PanelMatUtilizado, PanelMatContCliente, Edit8);
        break;
    case 5:
        trocaPagina(PanelMatContCliente, PanelServExtras, Edit11);
        // Page 5 is the last: AVANÇAR goes off and CONCLUIR comes on. VOLTAR reverses both.
        SpeedButton2->setEnabled(false);
        SpeedButton3->setEnabled(true);
        break;
    }
}

// Goes one page back. Here each case stands for the page being left, and the number is lowered
// only after the switch. What was typed stays in the boxes, but going forward again from page 0
// clears page 1 and prepares the working tables anew.
void TOrcamentosForm1::SpeedButton1Click() {
    switch (PaginaAtual) {
    case 5:
        SpeedButton2->setEnabled(true);
        SpeedButton3->setEnabled(false);
        trocaPagina(PanelServExtras, PanelMatContCliente, Edit8);
        break;
    case 4:
        trocaPagina(PanelMatContCliente, PanelMatUtilizado, Edit5);
        break;
    case 3:
        trocaPagina(PanelMatUtilizado, PanelServicosExec, Edit3);
        break;
    case 2:
        trocaPagina(PanelServicosExec, PanelServicos, Memo1);
        break;
    case 1:
        trocaPagina(PanelServicos, PanelPesquisa, Edit1);
        m_painel[1]->clear();
        SpeedButton1->setEnabled(false);
        // The client that led to page 1 is still in the grid, so the user can go forward again
        // without a new search.
        SpeedButton2->setEnabled(true);
        break;
    default:
        // Leaves before the decrement, so page 0 can never become -1.
        return;
    }
    --PaginaAtual;
}

void TOrcamentosForm1::SpeedButton4Click() {
    if (dialogos::confirma(kMsgCancelar))
        AjustarForm();
}

// Starts the quote for CodClienteAtual: reads the client's stored quotes into MD->Query2, prepares
// the four working tables, and shows the list of quotes if there are any.
void TOrcamentosForm1::BuscarOrcamento() {
    db::Query& q = MD->Query2;
    // Closed first, because the query may still be open with the previous client's quotes.
    q.close();
    q.setSql({QStringLiteral("SELECT *"), QStringLiteral("FROM Orcamento"), QStringLiteral("WHERE"),
              QStringLiteral("(CodCliente) = :Par0"), QStringLiteral("Order By NumeroOrc")});
    q.setPar0(CodClienteAtual);
    q.open();
    // A new quote until the user picks a stored one from the list.
    NumeroOrcAtual = 0;
    const QVector<ListaOrcamento>& listas = listasOrcamento();
    const QVector<db::Table*> tabelas = tabelasTrabalho();
    // Done before the list is shown, since picking a quote there loads its items into these
    // tables.
    for (int i = 0; i < listas.size(); ++i)
        preparaTabelaTrabalho(*tabelas[i], listas[i]);
    if (!q.isEmpty())
        TOrcamentosExisteForm1::abre(this);
    else if (OrcamentosExisteForm1)
        OrcamentosExisteForm1->close(); // left open for the previous client
}

QString TOrcamentosForm1::textoStatus() const {
    return m_painel[1]->text();
}

void TOrcamentosForm1::MostraStatus() {
    // Reads the quote number, client code and client name from the form, so whoever changes them
    // has to do so before calling this.
    m_painel[1]->setText(textoStatusOrcamento(NumeroOrcAtual, CodClienteAtual, NomeClienteAtual));
    // A stored quote (just completed or reopened) may have its PDF.
    BotaoAbrePdf->setEnabled(NumeroOrcAtual > 0);
}

// Adds the typed item to list `lista` and readies the boxes for the next one. `quantidade` is null
// for the lists without that field, and lancaItem() then gets an empty string for it.
void TOrcamentosForm1::lanca(int lista, QLineEdit* descricao, QLineEdit* quantidade,
                             QLineEdit* valor) {
    for (QLineEdit* e : {descricao, quantidade, valor}) {
        // One empty box is enough to stop: the message appears once, and nothing is stored or
        // cleared.
        if (e && e->text().isEmpty()) {
            dialogos::mensagem(kMsgCampos);
            return;
        }
    }
    lancaItem(*tabelasTrabalho()[lista], listasOrcamento()[lista], descricao->text(),
              quantidade ? quantidade->text() : QString(), valor->text());
    // Cleared only after lancaItem() has returned; if it throws, the typed values stay in the
    // boxes to be corrected.
    for (QLineEdit* e : {descricao, quantidade, valor})
        if (e)
            e->clear();
    // Back to the description, so items can be entered one after another from the keyboard.
    descricao->setFocus();
    // The item just added is in sight, however long the list.
    GradeDados* const grades[4] = {DBGrid2, DBGrid3, DBGrid4, DBGrid5};
    mostraLinhaAtual(grades[lista]);
}

void TOrcamentosForm1::BitBtn1Click() {
    // The four add buttons differ only in list index and boxes; lists 0 and 3 have no quantity
    // box.
    lanca(0, Edit3, nullptr, Edit4);
}

void TOrcamentosForm1::BitBtn2Click() {
    lanca(1, Edit5, Edit6, Edit7);
}

void TOrcamentosForm1::BitBtn3Click() {
    lanca(2, Edit8, Edit9, Edit10);
}

void TOrcamentosForm1::BitBtn4Click() {
    lanca(3, Edit11, nullptr, Edit12);
}

// Deletes the current row of list `lista` from its working table, after asking the user.
void TOrcamentosForm1::exclui(int lista) {
    db::Table& t = *tabelasTrabalho()[lista];
    // Whether the table is open is tested first, so isEmpty() is never asked of a closed one. With
    // nothing to delete, no question appears.
    if (!t.active() || t.isEmpty())
        return;
    if (!dialogos::confirma(QStringLiteral("Confirma a Exclusão do Registro?")))
        return;
    t.deleteRecord();
}

void TOrcamentosForm1::SpeedButton5Click() {
    exclui(0);
}

void TOrcamentosForm1::SpeedButton6Click() {
    exclui(1);
}

void TOrcamentosForm1::SpeedButton7Click() {
    exclui(2);
}

void TOrcamentosForm1::SpeedButton8Click() {
    exclui(3);
}

void TOrcamentosForm1::Sair1Click() {
    fecha();
}

void TOrcamentosForm1::Clientes1Click() {
    abreJanela(CadClientesForm1);
}

// Lets go of what the wizard holds open: the list window, the tables and the shared queries.
void TOrcamentosForm1::FormClose() {
    // Before the queries are released, because this window's grid shows MD->Query2.
    if (OrcamentosExisteForm1)
        OrcamentosExisteForm1->close();
    Table6.close();
    // MD may already be gone when the wizard closes, and its queries with it.
    if (MD) {
        MD->Query1.unprepare();
        MD->Query2.unprepare();
        MD->Query3.unprepare();
    }
    // Last, because it may throw after trying all four tables; the queries have been released by
    // then.
    descartaTabelas();
}
