/*
 * Builds and runs the client registry window, which shows one row of MD->QyCadClientes at a time
 * along with its detail row, addresses and contacts. Navegar is the hub: moving, saving, deleting
 * and the search all end in it, and it refills the boxes and reopens the address and contact
 * queries from the list's current row. NovoCliente tells a blank client being typed from a stored
 * one, and m_navegando silences the exit and typing checks while the window itself fills boxes or
 * moves the focus. Storing and deleting a client are handed to gravaCliente and
 * excluiClienteAtual, while addresses and contacts are written here directly. The list and the
 * detail table must be open before Navegar runs, which FormShow sees to.
 */
#include "clients/TCadClientesForm1.h"

#include "clients/CaixasDocumento.h"
#include "clients/CepDigitado.h"
#include "clients/DocumentoMascarado.h"
#include "clients/OperacoesClientes.h"
#include "clients/TLocalizarClientesForm1.h"
#include "data/MD.h"
#include "data/Rotinas.h"
#include "ui/Aplicacao.h"
#include "ui/CaixasTexto.h"
#include "ui/Controles.h"
#include "ui/Dialogos.h"
#include "ui/GradeDados.h"
#include "ui/LimiteCampo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

TCadClientesForm1* CadClientesForm1 = nullptr;

namespace {

// Shared by the save of a client without a name and by the address "&OK" without a UF, so a change
// of wording shows in both places.
const QString kMsgDadosCliente = QStringLiteral("É necessário preencher os dados do cliente!");

// A field of the client tables: its size limits its box.
CampoTabela campoDe(const char* tabela, const char* campo) {
    return {kAliasRavelo, QLatin1String(tabela), QLatin1String(campo)};
}

// Names and addresses: upper case, no longer than the field.
OpcoesCaixa maiusculasDoCampo(const char* tabela, const char* campo) {
    return {.maiusculas = true, .limite = campoDe(tabela, campo)};
}

// An editable combo holds its text besides the chosen index, so both are reset; otherwise a typed
// type could carry over into the next address or contact.
void limpaCombo(QComboBox* c) {
    c->setCurrentIndex(-1);
    c->clearEditText();
}

} // namespace

TCadClientesForm1::TCadClientesForm1(QWidget* parent) : JanelaModulo(parent) {
    setObjectName(QStringLiteral("CadClientesForm1"));
    setWindowTitle(QStringLiteral("Cadastro de Clientes"));
    // Has to come before the connects and the event filters: the widget pointers have no initial
    // value in the class and are only set in here.
    montaTela();

    connect(SpeedButton1, &QPushButton::clicked, this,
            trata(this, &TCadClientesForm1::SpeedButton1Click));
    connect(SpeedButton2, &QPushButton::clicked, this,
            trata(this, &TCadClientesForm1::SpeedButton2Click));
    connect(SpeedButton4, &QPushButton::clicked, this,
            trata(this, &TCadClientesForm1::SpeedButton4Click));
    connect(SpeedButton5, &QPushButton::clicked, this,
            trata(this, &TCadClientesForm1::SpeedButton5Click));
    connect(SpeedButton6, &QPushButton::clicked, this,
            trata(this, &TCadClientesForm1::SpeedButton6Click));
    connect(SpeedButton7, &QPushButton::clicked, this,
            trata(this, &TCadClientesForm1::SpeedButton7Click));
    connect(SpeedButton8, &QPushButton::clicked, this,
            trata(this, &TCadClientesForm1::SpeedButton8Click));
    connect(SpeedButton9, &QPushButton::clicked, this,
            trata(this, &TCadClientesForm1::SpeedButton9Click));
    connect(BitBtn1, &QPushButton::clicked, this, trata(this, &TCadClientesForm1::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, trata(this, &TCadClientesForm1::BitBtn2Click));
    // Only what the user types counts: Navegar filling the boxes clears nothing.
    connect(MaskEdit1, &QLineEdit::textEdited, this,
            trata(this, &TCadClientesForm1::MaskEdit1Change));
    connect(MaskEdit2, &QLineEdit::textEdited, this,
            trata(this, &TCadClientesForm1::MaskEdit2Change));
    // These three boxes have a check when they are left. eventFilter tells them apart by pointer,
    // so another box with such a check must be added both here and there.
    for (QLineEdit* e : {MaskEdit1, MaskEdit2, Edit4})
        e->installEventFilter(this);
}

// encerra is called here and not left to the base destructor, because by then this object is no
// longer a TCadClientesForm1 and a virtual call would not reach overrides such as FormClose.
TCadClientesForm1::~TCadClientesForm1() {
    encerra();
}

void TCadClientesForm1::montaTela() {
    QVBoxLayout* raiz = montaMoldura({.espacamento = 4,
                                      .aoSair = [this] { Sair1Click(); },
                                      .arquivo = QStringLiteral("Arquivo"),
                                      .sair = QStringLiteral("Sair")});

    auto* cliente = new QGridLayout;
    cliente->setVerticalSpacing(1);
    Edit1 = caixa(this, "Edit1", maiusculasDoCampo("CadClientes", "Nome"));
    Edit2 = caixa(this, "Edit2", maiusculasDoCampo("CadClientes", "Fantasia"));
    MaskEdit1 = new QLineEdit(this);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    MaskEdit1->setInputMask(kMascaraCpf);
    MaskEdit2 = new QLineEdit(this);
    MaskEdit2->setObjectName(QStringLiteral("MaskEdit2"));
    MaskEdit2->setInputMask(kMascaraCnpj);
    MaskEdit2->setValidator(new ValidadorCnpj(MaskEdit2));
    Edit16 = caixa(this, "Edit16", maiusculasDoCampo("CadClientesDet", "Observacao"));
    Edit17 = caixa(this, "Edit17", maiusculasDoCampo("CadClientesDet", "Indicacao"));
    campo(cliente, 0, 0, QStringLiteral("Nome/Razão Social"), Edit1, {.colunas = 3});
    campo(cliente, 0, 3, QStringLiteral("Nome Fantasia"), Edit2, {.colunas = 2});
    campo(cliente, 1, 0, QStringLiteral("CPF"), MaskEdit1);
    campo(cliente, 1, 1, QStringLiteral("CNPJ"), MaskEdit2);
    campo(cliente, 2, 0, QStringLiteral("Observação"), Edit16, {.colunas = 3});
    campo(cliente, 2, 3, QStringLiteral("Indicação"), Edit17, {.colunas = 2});
    cliente->setColumnStretch(2, 1);
    cliente->setColumnStretch(4, 1);
    raiz->addLayout(cliente);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* pagina1 = new QVBoxLayout(TabSheet1);
    pagina1->setContentsMargins(4, 4, 4, 4);
    GroupBox2 = new QGroupBox(QStringLiteral("ENDEREÇO"), TabSheet1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    pagina1->addWidget(GroupBox2);
    auto* end = new QVBoxLayout(GroupBox2);
    auto* endCampos = new QGridLayout;
    endCampos->setVerticalSpacing(1);
    Edit3 = caixa(GroupBox2, "Edit3", maiusculasDoCampo("CadClientesEnd", "UF"));
    // The postal code as people write it, hyphen included; stored as 8 digits.
    Edit4 = caixa(GroupBox2, "Edit4", maiusculasDoCampo("CadClientesEnd", "Cep"));
    // Reads back the limit that caixa has just set from the field and widens it by one for the
    // hyphen, so a field of 8 characters gives a box of 9. It must therefore follow the caixa
    // call.
    Edit4->setMaxLength(Edit4->maxLength() + 1); // "01310-100"
    Edit4->setValidator(new QRegularExpressionValidator(formaCepDigitado(), Edit4));
    Edit5 = caixa(GroupBox2, "Edit5", maiusculasDoCampo("CadClientesEnd", "Endereco"));
    Edit6 = caixa(GroupBox2, "Edit6", maiusculasDoCampo("CadClientesEnd", "Numero"));
    Edit7 = caixa(GroupBox2, "Edit7", maiusculasDoCampo("CadClientesEnd", "Complemento"));
    Edit8 = caixa(GroupBox2, "Edit8", maiusculasDoCampo("CadClientesEnd", "Bairro"));
    Edit9 = caixa(GroupBox2, "Edit9", maiusculasDoCampo("CadClientesEnd", "Cidade"));
    ComboBox1 =
        combo(GroupBox2, "ComboBox1",
              {.itens = {QStringLiteral("RES"), QStringLiteral("COM"), QStringLiteral("OBRA")},
               .maiusculas = true,
               .limite = campoDe("CadClientesEnd", "Tipo")});
    BitBtn1 = botao(GroupBox2, "BitBtn1", QStringLiteral("&OK"));
    campo(endCampos, 0, 0, QStringLiteral("UF"), Edit3);
    campo(endCampos, 0, 1, QStringLiteral("Cep"), Edit4);
    campo(endCampos, 0, 2, QStringLiteral("Endereço"), Edit5, {.colunas = 2});
    campo(endCampos, 0, 4, QStringLiteral("Número"), Edit6, {.colunas = 2});
    campo(endCampos, 1, 0, QStringLiteral("Complemento"), Edit7, {.colunas = 2});
    campo(endCampos, 1, 2, QStringLiteral("Bairro"), Edit8);
    campo(endCampos, 1, 3, QStringLiteral("Município"), Edit9);
    campo(endCampos, 1, 4, QStringLiteral("Tipo"), ComboBox1);
    endCampos->addWidget(BitBtn1, 3, 5);
    Edit3->setMaximumWidth(50);
    endCampos->setColumnStretch(2, 2);
    endCampos->setColumnStretch(3, 2);
    end->addLayout(endCampos);
    DBGrid1 = new GradeDados(GroupBox2);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid is given the address of a query inside MD, so the data module must exist before
    // this window is built. The query's statement is set later, by abreEnderecos.
    DBGrid1->setDataSet(&MD->QyCadClientesEnd,
                        {{QStringLiteral("UF"), QStringLiteral("UF")},
                         {QStringLiteral("Cep"), QStringLiteral("Cep")},
                         {QStringLiteral("Endereco"), QStringLiteral("Endereço")},
                         {QStringLiteral("Numero"), QStringLiteral("N°")},
                         {QStringLiteral("Complemento"), QStringLiteral("Complemento")},
                         {QStringLiteral("Bairro"), QStringLiteral("Bairro")},
                         {QStringLiteral("Cidade"), QStringLiteral("Município")},
                         {QStringLiteral("Tipo"), QStringLiteral("Tipo")}});
    end->addWidget(DBGrid1, 1);
    // Takes no focus, so clicking it while typing in Edit4 does not count as leaving that box and
    // starts no postal-code lookup.
    SpeedButton8 = botao(GroupBox2, "SpeedButton8", QStringLiteral("&Excluir Endereço"),
                         {.foco = Qt::NoFocus});
    auto* endBotoes = new QHBoxLayout;
    endBotoes->addStretch();
    endBotoes->addWidget(SpeedButton8);
    end->addLayout(endBotoes);
    PageControl1->addTab(TabSheet1, QStringLiteral("DADOS ENDEREÇO"));

    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto* pagina2 = new QVBoxLayout(TabSheet2);
    pagina2->setContentsMargins(4, 4, 4, 4);
    GroupBox3 = new QGroupBox(QStringLiteral("CONTATOS"), TabSheet2);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    pagina2->addWidget(GroupBox3);
    auto* fone = new QVBoxLayout(GroupBox3);
    auto* foneCampos = new QGridLayout;
    foneCampos->setVerticalSpacing(1);
    Edit10 = caixa(GroupBox3, "Edit10", maiusculasDoCampo("CadClientesFone", "Contato"));
    Edit11 = caixa(GroupBox3, "Edit11", maiusculasDoCampo("CadClientesFone", "Setor"));
    Edit12 = caixa(GroupBox3, "Edit12", maiusculasDoCampo("CadClientesFone", "DDD"));
    Edit13 = caixa(GroupBox3, "Edit13", maiusculasDoCampo("CadClientesFone", "Fone"));
    Edit14 = caixa(GroupBox3, "Edit14", maiusculasDoCampo("CadClientesFone", "Ramal"));
    ComboBox2 =
        combo(GroupBox3, "ComboBox2",
              {.itens = {QStringLiteral("RES"), QStringLiteral("CEL"), QStringLiteral("COM"),
                         QStringLiteral("OBRA"), QStringLiteral("FAX")},
               .maiusculas = true,
               .limite = campoDe("CadClientesFone", "Tipo")});
    Edit15 = caixa(GroupBox3, "Edit15",
                   {.minusculas = true, .limite = campoDe("CadClientesFone", "Email")});
    BitBtn2 = botao(GroupBox3, "BitBtn2", QStringLiteral("&OK"));
    campo(foneCampos, 0, 0, QStringLiteral("Contato"), Edit10, {.colunas = 2});
    campo(foneCampos, 0, 2, QStringLiteral("Setor/Departamento"), Edit11);
    campo(foneCampos, 0, 3, QStringLiteral("DDD"), Edit12);
    campo(foneCampos, 0, 4, QStringLiteral("Telefone"), Edit13);
    campo(foneCampos, 1, 0, QStringLiteral("Ramal"), Edit14);
    campo(foneCampos, 1, 1, QStringLiteral("Tipo Tel."), ComboBox2);
    campo(foneCampos, 1, 2, QStringLiteral("E-mail"), Edit15, {.colunas = 3});
    foneCampos->addWidget(BitBtn2, 3, 5);
    Edit12->setMaximumWidth(60);
    foneCampos->setColumnStretch(0, 1);
    foneCampos->setColumnStretch(2, 2);
    foneCampos->setColumnStretch(4, 1);
    fone->addLayout(foneCampos);
    DBGrid2 = new GradeDados(GroupBox3);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSet(&MD->QyCadClientesFone,
                        {{QStringLiteral("Contato"), QStringLiteral("Contato")},
                         {QStringLiteral("Setor"), QStringLiteral("Setor/Departamento")},
                         {QStringLiteral("DDD"), QStringLiteral("DDD")},
                         {QStringLiteral("Fone"), QStringLiteral("Telefone")},
                         {QStringLiteral("Ramal"), QStringLiteral("Ramal")},
                         {QStringLiteral("Tipo"), QStringLiteral("Tipo Tel.")},
                         {QStringLiteral("Email"), QStringLiteral("E-mail")}});
    fone->addWidget(DBGrid2, 1);
    SpeedButton9 = botao(GroupBox3, "SpeedButton9", QStringLiteral("&Excluir Telefone"),
                         {.foco = Qt::NoFocus});
    auto* foneBotoes = new QHBoxLayout;
    foneBotoes->addStretch();
    foneBotoes->addWidget(SpeedButton9);
    fone->addLayout(foneBotoes);
    PageControl1->addTab(TabSheet2, QStringLiteral("DADOS TELEFONE"));
    raiz->addWidget(PageControl1, 1);

    // The bottom row takes no focus: a click leaves the focus (and the CPF box's
    // checks) where it was.
    auto* rodape = new QHBoxLayout;
    SpeedButton7 = botao(this, "SpeedButton7", QStringLiteral("Voltar"), {.foco = Qt::NoFocus});
    SpeedButton6 = botao(this, "SpeedButton6", QStringLiteral("Avançar"), {.foco = Qt::NoFocus});
    SpeedButton5 = botao(this, "SpeedButton5", QStringLiteral("&Localizar"), {.foco = Qt::NoFocus});
    SpeedButton4 = botao(this, "SpeedButton4", QStringLiteral("&Excluir"), {.foco = Qt::NoFocus});
    SpeedButton2 = botao(this, "SpeedButton2", QStringLiteral("&Gravar"), {.foco = Qt::NoFocus});
    SpeedButton1 = botao(this, "SpeedButton1", QStringLiteral("&Novo"), {.foco = Qt::NoFocus});
    for (QPushButton* b :
         {SpeedButton7, SpeedButton6, SpeedButton5, SpeedButton4, SpeedButton2, SpeedButton1})
        rodape->addWidget(b);
    raiz->addLayout(rodape);

    usaFonteFixa(this);
    larguraDaMascara(MaskEdit1);
    larguraDaMascara(MaskEdit2);
    // The fields' widths in the tables.
    defineLarguras(DBGrid1, {2, 8, 50, 24, 20, 24, 24, 4});
    // The widths go by position, in the column order given to setDataSet: 40 belongs to Contato
    // and 80 to Email. Adding or moving a column there means changing this list too.
    defineLarguras(DBGrid2, {40, 30, 4, 20, 10, 4, 80});
}

// The frame's focus policy is set on showing and not in the constructor, where the window need not
// be inside a sub-window yet. Without a frame the step is skipped.
void TCadClientesForm1::showEvent(QShowEvent* event) {
    JanelaModulo::showEvent(event);
    // A click on a button that takes no focus would otherwise hand the focus to
    // the sub-window frame, taking it out of the box being typed in.
    if (QMdiSubWindow* m = moldura())
        m->setFocusPolicy(Qt::NoFocus);
}

bool TCadClientesForm1::eventFilter(QObject* objeto, QEvent* event) {
    // Leaving a box: only a move to another control of this window counts, and
    // not the window's own focus moves while it shows a client. The check runs
    // once the move is over, so it can put the focus back in the box.
    if (event->type() == QEvent::FocusOut && !m_navegando) {
        // Stays null for objects other than the three watched boxes, and the test below then
        // schedules nothing.
        void (TCadClientesForm1::*saida)() = nullptr;
        if (objeto == MaskEdit1)
            saida = &TCadClientesForm1::MaskEdit1Exit;
        else if (objeto == MaskEdit2)
            saida = &TCadClientesForm1::MaskEdit2Exit;
        else if (objeto == Edit4)
            saida = &TCadClientesForm1::Edit4Exit;
        // During the focus-out the application's focus is already the destination.
        QWidget* destino = QApplication::focusWidget();
        // isAncestorOf is false for widgets of another window, so opening a message box or
        // switching to the search window runs no check. A null destination, as when the whole
        // application loses the focus, is ignored as well.
        if (saida && destino && destino != objeto && isAncestorOf(destino)) {
            // With `this` as the timer's context the call is dropped if the window is destroyed
            // first; encerrada covers a window that was closed but still exists when the timer
            // fires.
            QTimer::singleShot(0, this, [this, saida] {
                if (!encerrada())
                    protegido([&] { (this->*saida)(); });
            });
        }
    }
    // The event is passed on and not swallowed, so the box still finishes its own focus-out
    // handling.
    return JanelaModulo::eventFilter(objeto, event);
}

// Read from the list's current row and not from the boxes, so while a blank client is being typed
// this is still the code of the row the list stands on. The address and contact buttons rely on
// the groups being disabled during that time.
int TCadClientesForm1::codigoAtual() {
    return MD->QyCadClientes.fieldByName(QStringLiteral("CodCliente")).asInteger();
}

// Addresses and contacts are stored under a client's code, so both groups are off while there is
// none to use: during the entry of a blank client and when the list is empty.
void TCadClientesForm1::habilitaGrupos(bool habilita) {
    GroupBox2->setEnabled(habilita);
    GroupBox3->setEnabled(habilita);
}

// Closes the query before replacing its statement, and sets the parameter only once the statement
// that names it is in place. Also used after an insert or a deletion, to read the rows again so
// that the grid matches the table.
void TCadClientesForm1::abreEnderecos(int codigo) {
    db::Query& q = MD->QyCadClientesEnd;
    q.close();
    q.clearSql();
    q.addSql(QStringLiteral("SELECT * FROM CadClientesEnd WHERE (CodCliente) = :Par0"));
    q.setPar0(codigo);
    q.open();
}

// Same steps as abreEnderecos, on the contacts query; the order matters for the same reasons.
void TCadClientesForm1::abreContatos(int codigo) {
    db::Query& q = MD->QyCadClientesFone;
    q.close();
    q.clearSql();
    q.addSql(QStringLiteral("SELECT * FROM CadClientesFone WHERE (CodCliente) = :Par0"));
    q.setPar0(codigo);
    q.open();
}

// Runs on showing and again after each save, to read the list anew. Reopening loses the current
// row, so a caller that wants a certain client must locate it afterwards and call Navegar once
// more. TbCadClientesDet is opened before Navegar because Navegar searches in it.
void TCadClientesForm1::FormShow() {
    posiciona(5, 5);
    redimensiona(750, 535);
    db::Query& q = MD->QyCadClientes;
    q.close();
    q.clearSql();
    q.addSql(QStringLiteral("SELECT * FROM CadClientes"));
    q.open();
    MD->TbCadClientesDet.open();
    Navegar();
}

void TCadClientesForm1::Navegar() {
    m_navegando = true;
    // The guard lowers the flag on leaving the method, even through an exception from a query; a
    // flag left up would switch off the exit checks for good.
    const auto fim = qScopeGuard([this] { m_navegando = false; });
    // Showing a stored row ends the entry of a blank client, so the next save overwrites this row
    // and does not insert one.
    NovoCliente.clear();
    db::Query& q = MD->QyCadClientes;
    Edit1->setText(q.fieldByName(QStringLiteral("Nome")).asString());
    Edit2->setText(q.fieldByName(QStringLiteral("Fantasia")).asString());
    mostraMascarado(MaskEdit1, q.fieldByName(QStringLiteral("CPF")).asString(), kCpfEmBranco);
    mostraMascarado(MaskEdit2, q.fieldByName(QStringLiteral("CNPJ")).asString(), kCnpjEmBranco);
    const int codigo = codigoAtual();
    db::Table& det = MD->TbCadClientesDet;
    // A client has a detail row only when it has an observation or a referral. Without one the
    // boxes are emptied, or they would keep the previous client's texts and a save would store
    // them under this client.
    if (det.locate(QStringLiteral("CodCliente"), codigo)) {
        Edit16->setText(det.fieldByName(QStringLiteral("Observacao")).asString());
        Edit17->setText(det.fieldByName(QStringLiteral("Indicacao")).asString());
    } else {
        Edit16->clear();
        Edit17->clear();
    }
    abreEnderecos(codigo);
    abreContatos(codigo);
    habilitaGrupos(!q.isEmpty());
    // Done while m_navegando is still true, so moving the focus out of the CPF, CNPJ or
    // postal-code box here starts no check on it.
    Edit1->setFocus();
}

// Prepares a blank entry without touching the database: the row is inserted only when
// SpeedButton2Click passes novo as true. Moving to another client before that calls Navegar, which
// discards what was typed.
void TCadClientesForm1::SpeedButton1Click() {
    m_navegando = true;
    const auto fim = qScopeGuard([this] { m_navegando = false; });
    NovoCliente = QStringLiteral("S");
    // findChildren goes through both tab pages too. The line edit inside an editable combo has the
    // combo as its parent and is passed over here; limpaCombo resets the combos after an "&OK".
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (!e->parentWidget() || !qobject_cast<QComboBox*>(e->parentWidget()))
            e->clear();
    // Closing both queries takes the previous client's rows out of the grids. The groups are
    // disabled with them, so no address or contact can be appended to a closed query; Navegar
    // reopens both.
    MD->QyCadClientesEnd.close();
    MD->QyCadClientesFone.close();
    habilitaGrupos(false);
    PageControl1->setCurrentWidget(TabSheet1);
    Edit1->setFocus();
}

void TCadClientesForm1::SpeedButton2Click() {
    if (Edit1->text().isEmpty()) {
        dialogos::mensagem(kMsgDadosCliente);
        return;
    }
    CadastroCliente dados;
    dados.nome = Edit1->text();
    dados.fantasia = Edit2->text();
    // displayText is used because text() leaves out the blank positions of an input mask, while
    // the comparison with the blank mask needs the whole of it. An untouched box gives an empty
    // string, which gravaCliente takes as "no number".
    dados.cpf = formaGravada(MaskEdit1->displayText(), kCpfEmBranco);
    dados.cnpj = formaGravada(MaskEdit2->displayText(), kCnpjEmBranco);
    dados.observacao = Edit16->text();
    dados.indicacao = Edit17->text();
    // NovoCliente has to be read here, before FormShow and its Navegar clear it. If gravaCliente
    // throws, the rest is skipped, so the boxes and the new-client state stay as they were and the
    // user can try again.
    const int codigo = gravaCliente(dados, NovoCliente == QLatin1String("S"));

    CodClienteGravado = codigo;
    habilitaGrupos(true);
    dialogos::mensagem(QStringLiteral("Gravação realizada com sucesso!"));
    FormShow();
    // FormShow has reopened the list and shown the row it opened on. The saved client is found
    // again by its code, and the second Navegar brings the boxes, address and contact rows in line
    // with it.
    MD->QyCadClientes.locate(QStringLiteral("CodCliente"), CodClienteGravado);
    Navegar();
}

void TCadClientesForm1::SpeedButton4Click() {
    QString pergunta = QStringLiteral("Confirma a Exclusão do Registro?");
    // The count needs a current client, so it is left out on an empty list. No quotes adds nothing
    // to the question, 1 uses the singular sentence, and 3 gives "serão excluídos 3 orçamentos".
    if (!MD->QyCadClientes.isEmpty()) {
        // The client's quotes go with it: the user is told how many first.
        const qsizetype n = orcamentosDoCliente(codigoAtual()).size();
        if (n == 1)
            pergunta += QStringLiteral("\n\nJunto com o cliente será excluído 1 orçamento.");
        else if (n > 1)
            pergunta +=
                QStringLiteral("\n\nJunto com o cliente serão excluídos %1 orçamentos.").arg(n);
    }
    if (!dialogos::confirma(pergunta))
        return;
    // With an empty list the plain question is still asked, but a "yes" ends here, since there is
    // no current row to delete.
    if (MD->QyCadClientes.isEmpty())
        return;
    excluiClienteAtual();
    // excluiClienteAtual has left the list on a neighbouring client, which is shown now. If the
    // last remaining client was deleted, Navegar finds the list empty and disables the two groups.
    Navegar();
}

void TCadClientesForm1::SpeedButton5Click() {
    // Nothing is refreshed here: the search window moves QyCadClientes and calls Navegar itself
    // once a client is chosen.
    abreJanela(LocalizarClientesForm1);
}

void TCadClientesForm1::SpeedButton6Click() {
    db::Query& q = MD->QyCadClientes;
    if (q.eof())
        dialogos::mensagem(QStringLiteral("Fim do Arquivo..."));
    else
        q.next();
    // Runs after the end message as well, so pressing the button during a blank entry goes back to
    // showing a stored client even when the list cannot advance.
    Navegar();
}

void TCadClientesForm1::SpeedButton7Click() {
    db::Query& q = MD->QyCadClientes;
    if (q.bof())
        dialogos::mensagem(QStringLiteral("Início do Arquivo..."));
    else
        q.prior();
    // As in SpeedButton6Click, the boxes are refilled even when the list was already at its
    // beginning.
    Navegar();
}

void TCadClientesForm1::SpeedButton8Click() {
    if (MD->QyCadClientesEnd.isEmpty())
        return;
    if (!dialogos::confirma(QStringLiteral("Confirma a Exclusão do Endereço?")))
        return;
    MD->QyCadClientesEnd.deleteRecord();
    // Only the address query is read again; the client list keeps its position, so the code is
    // still that of the same client.
    abreEnderecos(codigoAtual());
}

void TCadClientesForm1::SpeedButton9Click() {
    if (MD->QyCadClientesFone.isEmpty())
        return;
    if (!dialogos::confirma(QStringLiteral("Confirma a Exclusão do Telefone?")))
        return;
    MD->QyCadClientesFone.deleteRecord();
    abreContatos(codigoAtual());
}

void TCadClientesForm1::BitBtn1Click() {
    if (Edit3->text().isEmpty()) {
        dialogos::mensagem(kMsgDadosCliente);
        return;
    }
    bool cepCompleto = false;
    // The hyphen is for the eye only: "01310-100" is stored as "01310100". An incomplete code is
    // refused before append, so no half-filled row is left pending in the query.
    const QString cep = digitosCep(Edit4->text(), &cepCompleto);
    if (!cepCompleto) {
        dialogos::mensagem(avisoCepIncompleto(Edit4->text()));
        Edit4->setFocus();
        return;
    }
    const int codigo = codigoAtual();
    db::Query& q = MD->QyCadClientesEnd;
    q.append();
    // Ties the new row to the client; without it abreEnderecos, which filters by CodCliente, would
    // not show the address again.
    q.fieldByName(QStringLiteral("CodCliente")).setInteger(codigo);
    q.fieldByName(QStringLiteral("UF")).setString(Edit3->text());
    q.fieldByName(QStringLiteral("Cep")).setString(cep);
    q.fieldByName(QStringLiteral("Endereco")).setString(Edit5->text());
    q.fieldByName(QStringLiteral("Numero")).setString(Edit6->text());
    q.fieldByName(QStringLiteral("Complemento")).setString(Edit7->text());
    q.fieldByName(QStringLiteral("Bairro")).setString(Edit8->text());
    q.fieldByName(QStringLiteral("Cidade")).setString(Edit9->text());
    q.fieldByName(QStringLiteral("Tipo")).setString(ComboBox1->currentText());
    q.post();
    abreEnderecos(codigo);
    // Emptied only after the post, so a failed one keeps what was typed. Doing it before the focus
    // moves also means that, if Edit4 still had the focus, its exit check finds no code and does
    // not fill the street again.
    for (QLineEdit* e : {Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9})
        e->clear();
    limpaCombo(ComboBox1);
    Edit3->setFocus();
}

// Works like BitBtn1Click on the contacts query, but only the contact's name is required;
// telephone and e-mail are stored as typed, without a check.
void TCadClientesForm1::BitBtn2Click() {
    if (Edit10->text().isEmpty()) {
        dialogos::mensagem(QStringLiteral("É necessário preencher o contato!"));
        return;
    }
    const int codigo = codigoAtual();
    db::Query& q = MD->QyCadClientesFone;
    q.append();
    q.fieldByName(QStringLiteral("CodCliente")).setInteger(codigo);
    q.fieldByName(QStringLiteral("Contato")).setString(Edit10->text());
    q.fieldByName(QStringLiteral("Setor")).setString(Edit11->text());
    q.fieldByName(QStringLiteral("DDD")).setString(Edit12->text());
    q.fieldByName(QStringLiteral("Fone")).setString(Edit13->text());
    q.fieldByName(QStringLiteral("Tipo")).setString(ComboBox2->currentText());
    q.fieldByName(QStringLiteral("Ramal")).setString(Edit14->text());
    q.fieldByName(QStringLiteral("Email")).setString(Edit15->text());
    q.post();
    abreContatos(codigo);
    for (QLineEdit* e : {Edit10, Edit11, Edit12, Edit13, Edit14, Edit15})
        e->clear();
    limpaCombo(ComboBox2);
    Edit10->setFocus();
}

void TCadClientesForm1::MaskEdit1Change() {
    // Typing a CPF drops the CNPJ, so the window does not end up with two numbers typed for one
    // client. clear() does not emit textEdited, so the two handlers cannot set each other off.
    if (!m_navegando)
        MaskEdit2->clear();
}

void TCadClientesForm1::MaskEdit2Change() {
    if (!m_navegando)
        MaskEdit1->clear();
}

// Shared check for leaving the CPF or CNPJ box. A blank box passes; a valid number is looked up
// among the stored clients when a new one is being entered; an invalid one stays only if the user
// insists. `sigla` serves both as the column searched and as the word in the messages, so it must
// be the field's exact name.
void TCadClientesForm1::saidaDocumento(QLineEdit* caixa, const QString& emBranco,
                                       bool (*valida)(const QString&), const QString& sigla) {
    if (mascaraEmBranco(caixa->displayText(), emBranco))
        return;
    const QString numero = formaGravada(caixa->displayText(), emBranco);
    // Two forms of the number are in play: the validation gets it without punctuation, while
    // documentoCadastrado needs `numero` in the stored form to find a match.
    if (valida(RemoveSinais(numero))) {
        // A stored client is not looked up, because the search would find its own row and report
        // it as a duplicate of itself.
        if (NovoCliente != QLatin1String("S"))
            return;
        QString nome;
        if (documentoCadastrado(sigla, numero, &nome)) {
            dialogos::mensagem(QStringLiteral("O cliente ") + nome +
                               QStringLiteral(" já está cadastrado com este ") + sigla +
                               QStringLiteral("!"));
            caixa->setFocus();
        }
    } else if (!dialogos::confirma(sigla +
                                   QStringLiteral(" inválido. Deseja continar assim mesmo?"))) {
        // Sending the focus back makes the box just entered lose it, which schedules that box's
        // own check if it has one; when it is the other document box, it is normally blank and
        // passes at once.
        caixa->setFocus();
    }
}

void TCadClientesForm1::MaskEdit1Exit() {
    saidaDocumento(MaskEdit1, kCpfEmBranco, &ValidaCPF, QStringLiteral("CPF"));
}

void TCadClientesForm1::MaskEdit2Exit() {
    saidaDocumento(MaskEdit2, kCnpjEmBranco, &ValidaCNPJ, QStringLiteral("CNPJ"));
}

void TCadClientesForm1::Edit4Exit() {
    // The lookup needs both the state and the code. With either one empty it stops here and leaves
    // the address boxes as they are.
    if (Edit3->text().isEmpty() || Edit4->text().isEmpty())
        return;
    // An incomplete code is told of by "&OK", which refuses it; looking it up
    // would only clear the street.
    bool cepCompleto = false;
    const QString cep = digitosCep(Edit4->text(), &cepCompleto);
    if (!cepCompleto)
        return;
    BuscaCep(Edit3->text(), cep);
    // BuscaCep leaves its answer in MD->Query1, which the client search also uses, so the fields
    // are copied into the boxes right away.
    db::Query& q = MD->Query1;
    if (q.active() && !q.isEmpty()) {
        Edit5->setText(q.fieldByName(QStringLiteral("Logradouro")).asString());
        Edit8->setText(q.fieldByName(QStringLiteral("Bairro")).asString());
        Edit9->setText(q.fieldByName(QStringLiteral("Cidade")).asString());
    } else {
        // No match empties street, district and city, so those of an earlier code do not stay
        // beside the new one. Number and complement are not part of the lookup and are kept in
        // both cases.
        Edit5->clear();
        Edit8->clear();
        Edit9->clear();
    }
}

void TCadClientesForm1::Sair1Click() {
    fecha();
}

void TCadClientesForm1::FormClose() {
    // The data module can already be gone when the window closes, for instance at the end of the
    // program, so it is tested before its queries are released.
    if (MD) {
        MD->Query1.unprepare();
        MD->QyCadClientes.unprepare();
        MD->QyCadClientesFone.unprepare();
        MD->QyCadClientesEnd.unprepare();
    }
    // The search window moves this window's list and calls its Navegar, so it is closed along with
    // it.
    if (LocalizarClientesForm1)
        LocalizarClientesForm1->fecha();
}
