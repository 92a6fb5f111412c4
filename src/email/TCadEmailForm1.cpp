/*
 * Keeps the e-mail accounts used for sending. The boxes add a row to the account table, the grid
 * edits rows in place, and F2 sends a test message through the account in the table's current row.
 * Saving ends in Mostra, which empties the boxes and reloads the grid, so the window is ready for
 * the next account. While a test runs, m_testando blocks a second test and the closing of the
 * window. The send window uses the same table, so this one closes it only when that one is not
 * open.
 */
#include "email/TCadEmailForm1.h"

#include "data/MD.h"
#include "data/SenhaProtegida.h"
#include "db/TamanhoCampo.h"
#include "email/ContaEmail.h"
#include "email/EnvioSmtp.h"
#include "email/LogSmtp.h"
#include "email/TEnviarEmailForm1.h"
#include "platform/mail/ClienteSmtp.h"
#include "ui/Aplicacao.h"
#include "ui/CaixasTexto.h"
#include "ui/Controles.h"
#include "ui/DelegadoLista.h"
#include "ui/Dialogos.h"
#include "ui/DicaTextoCortado.h"
#include "ui/GradeDados.h"
#include "ui/LimiteCampo.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

// The send window looks at this pointer before it closes the account table, to leave it open while
// this window still uses it.
TCadEmailForm1* CadEmailForm1 = nullptr;

namespace {

// Shared by the entry box and the grid's Autenticacao column, so both offer the same modes.
const QStringList kModos = {kModoNone, kModoDefault, kModoSsl, kModoTls, kModoOutlook};

} // namespace

// Opened normal, as every module window: its frame (only the system-menu
// icon) could not be restored by the user from a minimised bar.
TCadEmailForm1* TCadEmailForm1::abre() {
    return abreJanela(CadEmailForm1);
}

TCadEmailForm1::TCadEmailForm1(QWidget* parent) : JanelaModulo(parent) {
    setObjectName(QStringLiteral("CadEmailForm1"));
    setWindowTitle(QStringLiteral("Cadastro de E-mail"));
    IdSMTP1 = new ClienteSmtp(this);
    IdSMTP1->setObjectName(QStringLiteral("IdSMTP1"));
    montaTela();
    // Must follow montaTela, which creates Memo1; the connections below need its widgets as well.
    ligaLogSmtp(IdSMTP1, Memo1);

    connect(Testar1, &QAction::triggered, this, trata(this, &TCadEmailForm1::FormKeyDown));
    connect(SpeedButton1, &QPushButton::clicked, this,
            trata(this, &TCadEmailForm1::SpeedButton1Click));
    connect(SpeedButton2, &QPushButton::clicked, this,
            trata(this, &TCadEmailForm1::SpeedButton2Click));
}

TCadEmailForm1::~TCadEmailForm1() {
    // Runs in this class's own destructor, while its overrides and members still exist; from the
    // base destructor a virtual call would no longer reach them.
    encerra();
}

void TCadEmailForm1::montaTela() {
    QVBoxLayout* raiz = montaMoldura({.espacamento = 4});
    // Key preview: F2 reaches the window whichever control has the focus.
    Testar1 = new QAction(QStringLiteral("Testar"), this);
    Testar1->setObjectName(QStringLiteral("Testar1"));
    Testar1->setShortcut(QKeySequence(Qt::Key_F2));
    // Limits F2 to this window and its children, so the key does nothing here while the focus is
    // in another window.
    Testar1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(Testar1);

    GroupBox1 = new QGroupBox(QStringLiteral("LANÇAR NOVO REGISTRO"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setStyleSheet(QStringLiteral("QGroupBox#GroupBox1 { font-weight: bold; "
                                            "background-color: #d4d0c8; }"));
    auto* g = new QGridLayout(GroupBox1);
    g->setVerticalSpacing(1);
    Edit1 = caixa(GroupBox1, "Edit1");
    Edit2 = caixa(GroupBox1, "Edit2");
    Edit2->setEchoMode(QLineEdit::Password);
    Edit3 = caixa(GroupBox1, "Edit3", {.minusculas = true});
    Edit4 = caixa(GroupBox1, "Edit4", {.minusculas = true});
    Edit5 = caixa(GroupBox1, "Edit5", {.minusculas = true});
    Edit6 = caixa(GroupBox1, "Edit6", {.minusculas = true});
    Edit7 = caixa(GroupBox1, "Edit7", {.minusculas = true});
    ComboBox1 = combo(GroupBox1, "ComboBox1", {.itens = kModos});
    // Each box takes what its field of CadEmail stores.
    const auto limita = [](auto* caixa, const char* campo) {
        limitaAoCampo(caixa, kAliasRavelo, QStringLiteral("CadEmail"), QLatin1String(campo));
    };
    limita(Edit1, "Usuario");
    // The limit is worked out from the size of the Senha field through senhaprotegida, because
    // what is stored is the protected text made on saving, not the text typed.
    limitaAoTamanho(Edit2, senhaprotegida::tamanhoMaximoClara(db::tamanhoCampo(
                               kAliasRavelo, QStringLiteral("CadEmail"), QStringLiteral("Senha"))));
    limita(Edit3, "Email");
    limita(Edit4, "SMTP");
    limita(Edit5, "PortaSMTP");
    limita(Edit6, "POP3");
    limita(Edit7, "PortaPOP");
    limita(ComboBox1, "Autenticacao");
    SpeedButton1 =
        botao(GroupBox1, "SpeedButton1", QStringLiteral("&Gravar"), {.foco = Qt::NoFocus});
    const QList<std::pair<QString, QWidget*>> campos = {
        {QStringLiteral("Nome de Usuário"), Edit1}, {QStringLiteral("Senha"), Edit2},
        {QStringLiteral("E-mail"), Edit3},          {QStringLiteral("SMTP"), Edit4},
        {QStringLiteral("Porta para SMTP"), Edit5}, {QStringLiteral("POP3"), Edit6},
        {QStringLiteral("Porta para POP3"), Edit7}, {QStringLiteral("Autenticação"), ComboBox1}};
    for (int i = 0; i < campos.size(); ++i) {
        auto* l = new QLabel(campos[i].first, GroupBox1);
        l->setBuddy(campos[i].second);
        // Two fields side by side, each label on an even row and its box on the row below. For
        // POP3, i = 5: (5 / 2) * 2 = 4, so the label goes to row 4 and the box to row 5, both in
        // column 1. The eight fields fill rows 0 to 7, which is why the button goes to row 8.
        g->addWidget(l, (i / 2) * 2, i % 2);
        g->addWidget(campos[i].second, (i / 2) * 2 + 1, i % 2);
    }
    g->addWidget(SpeedButton1, 8, 1, Qt::AlignRight);
    raiz->addWidget(GroupBox1);

    DBGrid1 = new GradeDados(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Edited in place; F2 belongs to the test send, so it opens no editor.
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::AnyKeyPressed);
    // Column 6 is Autenticacao in the column list that Mostra gives the grid; if that order
    // changes, this number must change with it.
    DBGrid1->setItemDelegateForColumn(6, new DelegadoLista(kModos, DBGrid1));
    mostraTextoCortadoNaDica(DBGrid1);
    raiz->addWidget(DBGrid1, 1);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    raiz->addWidget(Memo1, 1);

    SpeedButton2 = botao(this, "SpeedButton2", QStringLiteral("&Excluir"), {.foco = Qt::NoFocus});
    raiz->addWidget(SpeedButton2, 0, Qt::AlignLeft);

    auto* painel1 = new QLabel(QStringLiteral("F2 = Testar"), StatusBar1);
    painel1->setObjectName(QStringLiteral("Painel1"));
    painel1->setAlignment(Qt::AlignCenter);
    painel1->setFixedWidth(150);
    auto* painel2 = new QLabel(StatusBar1);
    painel2->setFixedWidth(50);
    StatusBar1->addWidget(painel1);
    StatusBar1->addWidget(painel2);
}

void TCadEmailForm1::FormShow() {
    redimensiona(517, 579);
    Mostra();
}

// Show: runs on opening and after each account stored.
void TCadEmailForm1::Mostra() {
    posiciona(5, 5);
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7})
        e->clear();
    // When the index is already -1 this call changes nothing, so text typed by hand needs the
    // separate clearing that follows.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->clearEditText();
    MD->TbCadEmail.open();
    // The columns and their widths are set up only once, when the grid has no model yet; later
    // calls just reload the rows.
    if (!DBGrid1->modelo()) {
        const auto centro = Qt::AlignCenter;
        DBGrid1->setDataSet(
            &MD->TbCadEmail,
            {{QStringLiteral("Usuario"), QStringLiteral("Usuário"), centro},
             {QStringLiteral("Email"), QStringLiteral("E-mail"), centro},
             {QStringLiteral("SMTP"), QStringLiteral("SMTP"), centro},
             {QStringLiteral("POP3"), QStringLiteral("POP3"), centro},
             {QStringLiteral("PortaSMTP"), QStringLiteral("Porta SMTP"), centro},
             {QStringLiteral("PortaPOP"), QStringLiteral("Porta POP3"), centro},
             {QStringLiteral("Autenticacao"), QStringLiteral("Autenticação"), centro}});
        DBGrid1->modelo()->defineEditavel(true);
        // Wide enough for the titles; an address longer than its column is
        // read whole in the cell's tooltip.
        const int larguras[] = {240, 240, 240, 240, 75, 75, 85};
        for (int i = 0; i < 7; ++i)
            DBGrid1->setColumnWidth(i, larguras[i]);
    } else {
        DBGrid1->modelo()->recarrega();
    }
    Edit1->setFocus();
}

// Stores the boxes as a new account. The first empty box stops it with a message before the table
// is touched, so no row is stored without its password, ports or mode.
void TCadEmailForm1::SpeedButton1Click() {
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7})
        if (e->text().isEmpty()) {
            dialogos::mensagem(QStringLiteral("É necessário preencher todos os campos!"));
            return;
        }
    if (ComboBox1->currentText().isEmpty()) {
        dialogos::mensagem(QStringLiteral("É necessário preencher todos os campos!"));
        return;
    }
    db::Table& t = MD->TbCadEmail;
    // Done before append, so that a failure here leaves no new row pending in the table.
    const QString senha = senhaprotegida::protege(Edit2->text());
    t.append();
    try {
        t.fieldByName(QStringLiteral("Usuario")).setString(Edit1->text());
        t.fieldByName(QStringLiteral("Senha")).setString(senha);
        t.fieldByName(QStringLiteral("Email")).setString(Edit3->text());
        t.fieldByName(QStringLiteral("SMTP")).setString(Edit4->text());
        t.fieldByName(QStringLiteral("PortaSMTP")).setString(Edit5->text());
        t.fieldByName(QStringLiteral("POP3")).setString(Edit6->text());
        t.fieldByName(QStringLiteral("PortaPOP")).setString(Edit7->text());
        t.fieldByName(QStringLiteral("Autenticacao")).setString(ComboBox1->currentText());
        t.post();
    } catch (...) {
        // A failed field write or post must not leave a half-filled row pending; it is dropped and
        // the error goes on to whoever runs this slot.
        t.cancel();
        throw;
    }
    dialogos::mensagem(QStringLiteral("Gravação realizada com sucesso!"));
    Mostra();
}

// Deletes the table's current row after the user confirms. With the table closed or empty it
// returns without a question, as there is no row to ask about.
void TCadEmailForm1::SpeedButton2Click() {
    db::Table& t = MD->TbCadEmail;
    if (!t.active() || t.isEmpty())
        return;
    if (dialogos::confirma(QStringLiteral("Confirma a Exclusão do Registro?")))
        t.deleteRecord();
}

// Tests the account in the table's current row. The open grid cell is stored before the row is
// read; the other way round, the test would use the values from before the edit.
void TCadEmailForm1::FormKeyDown() {
    if (m_testando)
        return;
    db::Table& t = MD->TbCadEmail;
    if (!t.active() || t.isEmpty()) {
        dialogos::mensagem(QStringLiteral("É necessário cadastrar uma conta de e-mail!"));
        return;
    }
    confirmaEdicaoDaGrade();
    m_testando = true;
    // Clears the flag however the method is left, by return or by exception. Without it a failed
    // send would leave the window refusing to close and F2 doing nothing.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{m_testando};
    // A connection left from an earlier test may belong to another account, so it is dropped
    // before this one is tried.
    if (IdSMTP1->conectado())
        IdSMTP1->desconecta();
    const ContaEmail conta = ContaEmail::daLinha(t);
    enviaPorSmtp(*IdSMTP1, conta, mensagemDeTeste(conta.email));
    // An exception from the send skips these lines, so the log of a failed test stays in the memo
    // to be read and only that of a finished test is cleared.
    Memo1->clear();
    dialogos::mensagem(QStringLiteral("Teste realizado com sucesso!"));
}

// A cell being edited in the grid goes to its row before the row is used or
// the window closes.
void TCadEmailForm1::confirmaEdicaoDaGrade() {
    QWidget* foco = QApplication::focusWidget();
    QWidget* area = DBGrid1->viewport();
    // An open editor is a child of the viewport; if the focus is elsewhere there is nothing to
    // commit.
    if (!foco || !area->isAncestorOf(foco))
        return;
    // The focus may be on a part inside the editor, so this climbs to the viewport's direct child,
    // the editor itself. The check above guarantees that the climb meets the viewport.
    while (foco->parentWidget() != area)
        foco = foco->parentWidget();
    // The view answers this signal by writing the editor's content to the model, as it does when
    // the user leaves the cell.
    if (QAbstractItemDelegate* d = DBGrid1->itemDelegateForIndex(DBGrid1->currentIndex()))
        emit d->commitData(foco);
}

void TCadEmailForm1::closeEvent(QCloseEvent* event) {
    // The test send waits for the server with the window held; it closes after.
    if (m_testando) {
        event->ignore();
        return;
    }
    JanelaModulo::closeEvent(event);
}

void TCadEmailForm1::FormClose() {
    // Comes first, while the table is still open to take the edited value.
    protegido([this] { confirmaEdicaoDaGrade(); });
    // With the send window open the table stays open for it; that window's FormClose closes it
    // once this one is gone.
    if (MD && !EnviarEmailForm1)
        MD->TbCadEmail.close();
    IdSMTP1->desconecta();
}
