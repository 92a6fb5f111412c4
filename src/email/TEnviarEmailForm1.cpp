/*
 * Composes an e-mail and sends it through the account whose address is in "De:", by SMTP or, for
 * accounts in the Outlook mode, through envioxdgemail. PreencheListas loads the address boxes from
 * the accounts, the client's contacts and the remembered addresses, and preenche then writes the
 * quote's data over them. Button1Click checks the sender, reads the account's row, sends, stores
 * the new addresses and closes the window. During all this m_enviando refuses a second send, a
 * refill and closing, while the client's signals drive the progress bar and the waiting text.
 */
#include "email/TEnviarEmailForm1.h"

#include "Erro.h"
#include "data/Caminhos.h"
#include "data/MD.h"
#include "email/ContaEmail.h"
#include "email/EnvioSmtp.h"
#include "email/EnvioXdgEmail.h"
#include "email/ListasEmail.h"
#include "email/LogSmtp.h"
#include "email/TCadEmailForm1.h"
#include "email/TEnderecoEmailForm1.h"
#include "platform/mail/ClienteSmtp.h"
#include "ui/Aplicacao.h"
#include "ui/Controles.h"
#include "ui/Dialogos.h"
#include "ui/DicaTextoCortado.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

TEnviarEmailForm1* EnviarEmailForm1 = nullptr;

namespace {

const QString kMsgCampos = QStringLiteral(
    "É necessário preencher o endereço de e-mail do emitente, destinatário e o campo ASSUNTO!");
const QString kMsgNaoCadastrado = QStringLiteral(
    "O e-mail digitado não está cadastrado no cadastro de e-mail do Sistema Ravelo!");

void esvazia(QComboBox* c) {
    c->clear();
    c->clearEditText();
}

// A separator counts as an item with an empty text, so the result may hold an empty string;
// candidatosGravacao leaves empty parts out.
QStringList itens(const QComboBox* c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

bool listaContem(const QComboBox* c, const QString& e) {
    return listasemail::contem(itens(c), e);
}

} // namespace

// Held as a replaceable function, so another way of choosing a file can take the place of the Qt
// dialog. An empty result means that nothing was chosen.
std::function<QString(QWidget*, const QString&)> TEnviarEmailForm1::escolheArquivo =
    [](QWidget* pai, const QString& pasta) {
        return QFileDialog::getOpenFileName(pai, QStringLiteral("Anexar arquivos"), pasta,
                                            QStringLiteral("Todos os arquivos (*)"));
    };

TEnviarEmailForm1* TEnviarEmailForm1::abre() {
    return abreJanela(EnviarEmailForm1);
}

TEnviarEmailForm1::TEnviarEmailForm1(QWidget* parent) : JanelaModulo(parent) {
    setObjectName(QStringLiteral("EnviarEmailForm1"));
    setWindowTitle(QStringLiteral("Enviar E-mail"));
    IdSMTP1 = new ClienteSmtp(this);
    IdSMTP1->setObjectName(QStringLiteral("IdSMTP1"));
    montaTela();
    // Memo2 is created by montaTela, so this cannot come earlier.
    ligaLogSmtp(IdSMTP1, Memo2);

    connect(CadastrodeEmail1, &QAction::triggered, this,
            trata(this, &TEnviarEmailForm1::CadastrodeEmail1Click));
    connect(Excluiremailsdigitados1, &QAction::triggered, this,
            trata(this, &TEnviarEmailForm1::Excluiremailsdigitados1Click));
    connect(SpeedButton1, &QPushButton::clicked, this,
            trata(this, &TEnviarEmailForm1::SpeedButton1Click));
    connect(SpeedButton2, &QPushButton::clicked, this,
            trata(this, &TEnviarEmailForm1::SpeedButton2Click));
    connect(Button1, &QPushButton::clicked, this, trata(this, &TEnviarEmailForm1::Button1Click));
    connect(Button2, &QPushButton::clicked, this, trata(this, &TEnviarEmailForm1::Button2Click));
    // Lets eventFilter see when the focus leaves "De:", the moment at which the sender is checked.
    ComboBox1->installEventFilter(this);

    // A send shows what it waits for and for how long, every second.
    m_tique = new QTimer(this);
    m_tique->setInterval(1000);
    connect(m_tique, &QTimer::timeout, this, &TEnviarEmailForm1::mostraEspera);
    // Each new stage restarts the clock, so the seconds shown belong to that stage alone. The text
    // is refreshed at once instead of waiting for the next tick.
    connect(IdSMTP1, &ClienteSmtp::aguardando, this, [this](const QString& etapa) {
        m_etapa = etapa;
        m_relogioEtapa.start();
        mostraEspera();
    });
    connect(IdSMTP1, &ClienteSmtp::dadosEnviados, this, [this](qint64 feitos, qint64 total) {
        // Leaves the busy look for a scale of 0 to 1000, so that large byte counts still fit the
        // bar's int value: 300 of 1200 bytes gives 250. A total of 0 shows a full bar and avoids a
        // division by zero.
        ProgressBar1->setRange(0, 1000);
        ProgressBar1->setValue(total > 0 ? int(feitos * 1000 / total) : 1000);
    });
}

TEnviarEmailForm1::~TEnviarEmailForm1() {
    encerra();
}

void TEnviarEmailForm1::montaTela() {
    QVBoxLayout* raiz = montaMoldura({.espacamento = 4});
    Ferramentas1 = MainMenu1->addMenu(QStringLiteral("&Ferramentas"));
    Ferramentas1->setObjectName(QStringLiteral("Ferramentas1"));
    CadastrodeEmail1 = Ferramentas1->addAction(QStringLiteral("&Cadastro de E-mail"));
    CadastrodeEmail1->setObjectName(QStringLiteral("CadastrodeEmail1"));
    Excluiremailsdigitados1 = Ferramentas1->addAction(QStringLiteral("Excluir e-mails digitados"));
    Excluiremailsdigitados1->setObjectName(QStringLiteral("Excluiremailsdigitados1"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setAutoFillBackground(true);
    Panel1->setStyleSheet(QStringLiteral("QFrame#Panel1 { background-color: #d4d0c8; }"));
    auto* g = new QGridLayout(Panel1);
    g->setVerticalSpacing(2);
    // Address lists outgrow the boxes: read whole in the tooltips.
    ComboBox1 = combo(Panel1, "ComboBox1", {.dicaDoTexto = true});
    ComboBox2 = combo(Panel1, "ComboBox2", {.dicaDoTexto = true});
    ComboBox3 = combo(Panel1, "ComboBox3", {.dicaDoTexto = true});
    Edit1 = caixa(Panel1, "Edit1");
    Edit2 = caixa(Panel1, "Edit2");
    dicaSegueTexto(Edit2);
    SpeedButton1 = botao(Panel1, "SpeedButton1", QStringLiteral("..."), {.foco = Qt::NoFocus});
    SpeedButton2 = botao(Panel1, "SpeedButton2", QStringLiteral("..."), {.foco = Qt::NoFocus});
    for (QPushButton* b : {SpeedButton1, SpeedButton2})
        b->setFixedWidth(28);
    Button1 = botao(Panel1, "Button1", QStringLiteral("Enviar"));
    Button2 = botao(Panel1, "Button2", QStringLiteral("Cancelar"));
    // Appears only while a send waits; mostraEnvio shows and hides it.
    Button2->hide();
    const QList<std::pair<QString, QWidget*>> campos = {{QStringLiteral("De:"), ComboBox1},
                                                        {QStringLiteral("Para:"), ComboBox2},
                                                        {QStringLiteral("C/C.:"), ComboBox3},
                                                        {QStringLiteral("Assunto:"), Edit1},
                                                        {QStringLiteral("Anexar:"), Edit2}};
    for (int i = 0; i < campos.size(); ++i) {
        auto* l = new QLabel(campos[i].first, Panel1);
        l->setBuddy(campos[i].second);
        g->addWidget(l, i, 0);
        g->addWidget(campos[i].second, i, 1);
    }
    // The rows follow the order of campos: 2 is "C/C.:" and 4 is "Anexar:", so each "..." button
    // stands beside the box it fills.
    g->addWidget(SpeedButton1, 2, 2);
    g->addWidget(SpeedButton2, 4, 2);
    g->addWidget(Button1, 4, 3);
    g->addWidget(Button2, 3, 3);
    g->setColumnStretch(1, 1);
    raiz->addWidget(Panel1);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    raiz->addWidget(Memo1, 3);
    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    raiz->addWidget(Memo2, 1);

    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    for (QWidget* w :
         std::initializer_list<QWidget*>{ComboBox1, ComboBox2, ComboBox3, Edit1, Edit2, Memo1})
        w->setFont(courier);

    LabelEspera = new QLabel(StatusBar1);
    LabelEspera->setObjectName(QStringLiteral("LabelEspera"));
    ProgressBar1 = new QProgressBar(StatusBar1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setFixedWidth(140);
    ProgressBar1->setTextVisible(false);
    StatusBar1->addWidget(LabelEspera, 1);
    StatusBar1->addPermanentWidget(ProgressBar1);
    ProgressBar1->hide();
}

void TEnviarEmailForm1::FormShow() {
    redimensiona(584, 437);
    // Centred in the main area (the window is one of its children).
    if (QWidget* pai = janela()->parentWidget()) {
        // Negative when the main area is smaller than the window; the lower limit of 0 then keeps
        // the top left corner in view. An area of 1000 x 700 and a window of 584 x 437 leave 416 x
        // 263, so the window moves to (208, 131).
        const QSize livre = pai->size() - janela()->size();
        janela()->move(std::max(0, livre.width() / 2), std::max(0, livre.height() / 2));
    }
    PreencheListas();
}

void TEnviarEmailForm1::preenche(const Preenchimento& d) {
    // The window takes other windows' clicks while a send waits; a new
    // quote must not change what is being sent.
    if (m_enviando)
        throw Erro(QStringLiteral("Aguarde o fim do envio do e-mail em andamento (ou cancele-o) "
                                  "antes de concluir outro orçamento."));
    // A second completion while the window is open fills it as new: its
    // client's lists, and the body replaced, never appended to the last one.
    if (m_preenchida) {
        // Makes PreencheListas read the client from Query1 again; with the old code kept, the To
        // list would show the contacts of the previous quote's client.
        m_codCliente.reset();
        PreencheListas();
    }
    m_preenchida = true;
    // Written after the lists are filled, because PreencheListas also empties the text of this
    // box.
    ComboBox3->setEditText(d.copia);
    Memo1->setPlainText(d.linhasCorpo.join(QLatin1Char('\n')));
    Edit1->setText(d.assunto);
    Edit2->setText(d.anexos);
    trazParaFrente();
}

// Rebuilds the three address lists from the tables. Text typed in those boxes is lost, so callers
// write theirs afterwards, and the focus ends on "De:". The client's code is read from Query1 once
// and kept in m_codCliente, so a later refill does not depend on the row where Query1 stands by
// then.
void TEnviarEmailForm1::PreencheListas() {
    db::Table& contas = MD->TbCadEmail;
    db::Table& lembrados = MD->TbCadEmailDig;
    contas.open();
    lembrados.open();
    // A sender check still waiting would judge a box that is being emptied here.
    m_conferirRemetente = false;
    m_contatos = 0;
    for (QComboBox* c : {ComboBox1, ComboBox2, ComboBox3})
        esvazia(c);

    for (contas.first(); !contas.eof(); contas.next()) {
        const QString e = contas.fieldByName(QStringLiteral("Email")).asString();
        if (!listaContem(ComboBox1, e))
            ComboBox1->addItem(e);
        // Lets the window repaint during a long list. User input is held back, so no click or key
        // reaches the half-filled boxes.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ComboBox1->setCurrentIndex(-1); // the first item added became current
    // With a single account there is nothing to choose, so its address is filled in.
    if (contas.recordCount() == 1) {
        contas.first();
        ComboBox1->setEditText(contas.fieldByName(QStringLiteral("Email")).asString());
    }

    // The client's own contacts head the To list, so a quote does not go to
    // an address remembered from another client by a slip of the mouse.
    if (!m_codCliente)
        m_codCliente = MD->Query1.fieldByName(QStringLiteral("CodCliente")).asInteger();
    // The query is shared through MD, so it is closed before it gets its new text, and it is
    // closed and unprepared again once the contacts are read.
    db::Query& fones = MD->QyCadClientesFone;
    fones.close();
    fones.setSql({QStringLiteral("SELECT * FROM CadClientesFone WHERE (CodCliente) = :Par0")});
    fones.setPar0(*m_codCliente);
    fones.open();
    for (fones.first(); !fones.eof(); fones.next()) {
        const QString e = fones.fieldByName(QStringLiteral("Email")).asString();
        if (!e.isEmpty() && !listaContem(ComboBox2, e)) {
            ComboBox2->addItem(e);
            ComboBox2->setItemData(ComboBox2->count() - 1, QStringLiteral("Contato deste cliente"),
                                   Qt::ToolTipRole);
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Marks where the client's own contacts end; the separator goes to this index when a
    // remembered address follows.
    m_contatos = ComboBox2->count();
    // Counts the rows of the query, not the entries of the list: two contacts with the same
    // address give one entry but no suggested recipient. It has to be read before the query is
    // closed.
    const bool umContato = fones.recordCount() == 1;
    QString contatoUnico;
    if (umContato) {
        fones.first();
        contatoUnico = fones.fieldByName(QStringLiteral("Email")).asString();
    }
    fones.close();
    fones.unprepare();

    // Then, apart, the addresses remembered from earlier sends.
    for (lembrados.first(); !lembrados.eof(); lembrados.next()) {
        const QString e = lembrados.fieldByName(QStringLiteral("Email")).asString();
        if (!listaContem(ComboBox3, e))
            ComboBox3->addItem(e);
        if (!listaContem(ComboBox2, e)) {
            // Only the first remembered address finds the count still equal to m_contatos, so the
            // separator is added once, and not at all for a client without contacts. With two
            // contacts it takes index 2 and the remembered addresses start at 3.
            if (ComboBox2->count() == m_contatos && m_contatos > 0)
                ComboBox2->insertSeparator(m_contatos);
            ComboBox2->addItem(e);
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // The first entry added to an empty box became current; left so, the message could go to an
    // address that nobody chose.
    ComboBox2->setCurrentIndex(-1);
    ComboBox3->setCurrentIndex(-1);
    if (umContato)
        ComboBox2->setEditText(contatoUnico);
    else
        ComboBox2->clearEditText();
    ComboBox1->setFocus();
}

// Besides answering, it moves the table: after true the current row is the account found, and
// Button1Click relies on this when it reads the account.
bool TEnviarEmailForm1::localizaConta(const QString& email) {
    return !email.isEmpty() && MD->TbCadEmail.locate(QStringLiteral("Email"), email);
}

// Tells whether the sender may stand. It gives false only for a filled address that matches no
// account, after showing the message and returning the focus to the box.
bool TEnviarEmailForm1::ComboBox1Exit() {
    // Cleared before the message, so that the queued check and "Enviar", which can both lead here,
    // do not warn twice about the same departure.
    m_conferirRemetente = false;
    // An empty box is no unknown address: "Enviar" asks for it to be filled.
    if (ComboBox1->currentText().isEmpty() || localizaConta(ComboBox1->currentText()))
        return true;
    dialogos::mensagem(kMsgNaoCadastrado);
    ComboBox1->setFocus();
    return false;
}

bool TEnviarEmailForm1::eventFilter(QObject* objeto, QEvent* event) {
    // Leaving "De:" for another control of this window (not its own list).
    if (objeto == ComboBox1 && event->type() == QEvent::FocusOut && !encerrada() && !m_enviando) {
        // By now this is the widget that receives the focus. It is null when the focus leaves the
        // application, so switching to another program starts no check.
        QWidget* destino = QApplication::focusWidget();
        if (destino && destino != ComboBox1 && isAncestorOf(destino) &&
            !ComboBox1->isAncestorOf(destino)) {
            // Also tells Button1Click, should its click be handled before the queued check, to
            // make the check itself.
            m_conferirRemetente = true;
            // Once the move is over, so the check can put the focus back.
            QTimer::singleShot(0, this, [this] {
                // The flag may have been cleared in the meantime by "Enviar" or by a refill of the
                // lists, and then there is nothing left to check.
                if (m_conferirRemetente && !encerrada())
                    protegido([this] { ComboBox1Exit(); });
            });
        }
    }
    return JanelaModulo::eventFilter(objeto, event);
}

void TEnviarEmailForm1::SpeedButton1Click() {
    QString escolhido;
    {
        // The dialog lives only inside this block, so its text is copied out before the end. The
        // guard is declared after it and so runs first, which keeps the global pointer from
        // outliving the dialog even when an exception is thrown.
        TEnderecoEmailForm1 picker(this);
        EnderecoEmailForm1 = &picker;
        const auto fim = qScopeGuard([] { EnderecoEmailForm1 = nullptr; });
        picker.exec();
        escolhido = picker.ComboBox1->currentText();
    }
    // The address is added to those already typed. On an empty box the result starts with ";", and
    // enderecos skips the empty entry this makes.
    if (!escolhido.isEmpty())
        ComboBox3->setEditText(ComboBox3->currentText() + QLatin1Char(';') + escolhido);
}

void TEnviarEmailForm1::SpeedButton2Click() {
    const QString arquivo = escolheArquivo(this, caminhos::pdf());
    if (!arquivo.isEmpty())
        Edit2->setText(arquivo);
}

void TEnviarEmailForm1::CadastrodeEmail1Click() {
    TCadEmailForm1::abre();
    // Rereads the accounts before the lists are rebuilt from them.
    MD->TbCadEmail.refresh();
    PreencheListas();
    // Filling the lists put the focus on "De:" here; the account window the
    // user asked for stays in front.
    if (CadEmailForm1)
        CadEmailForm1->trazParaFrente();
}

void TEnviarEmailForm1::Excluiremailsdigitados1Click() {
    db::Table& t = MD->TbCadEmailDig;
    t.open();
    t.first();
    // There is no call to next: each deletion is expected to leave another row current, and the
    // loop ends only when the table is empty.
    while (!t.isEmpty()) {
        t.deleteRecord();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    PreencheListas();
    dialogos::mensagem(QStringLiteral("E-mail excluído com sucesso!"));
}

// Runs the whole send. The checks come first and each leaves the window as it was, with a message.
// An error thrown by the send passes through the guard below, so the window is unlocked with its
// text kept, and neither the storing of addresses nor the closing takes place.
void TEnviarEmailForm1::Button1Click() {
    if (m_enviando)
        return;
    if (m_conferirRemetente && !ComboBox1Exit())
        return;
    db::Table& contas = MD->TbCadEmail;
    if (ComboBox1->currentText().isEmpty() || ComboBox2->currentText().isEmpty() ||
        Edit1->text().isEmpty() || !contas.active() || contas.isEmpty()) {
        dialogos::mensagem(kMsgCampos);
        return;
    }
    // Never through an account the user did not choose.
    if (!localizaConta(ComboBox1->currentText())) {
        dialogos::mensagem(kMsgNaoCadastrado);
        ComboBox1->setFocus();
        return;
    }
    // Read straight after localizaConta, while the table still stands on the account it found; the
    // events processed further down could move it.
    const ContaEmail conta = ContaEmail::daLinha(contas);
    const QString corpo = listasemail::corpoComCredito(Memo1->toPlainText());
    const QStringList anexos = listasemail::anexos(Edit2->text());
    m_enviando = true;
    // Unlocks the window when an exception leaves the method. A path that has already cleared
    // m_enviando turns it into a no-op, so the cancellation text put in LabelEspera is not wiped
    // by a second mostraEnvio(false).
    const auto fim = qScopeGuard([this] {
        if (m_enviando) {
            m_enviando = false;
            mostraEnvio(false);
        }
    });
    if (conta.autenticacao != kModoOutlook) {
        MensagemEmail m;
        m.remetente = conta.email;
        m.nomeRemetente = kNomeRemetente;
        m.assunto = Edit1->text();
        m.corpo = corpo;
        m.para = listasemail::enderecos(ComboBox2->currentText());
        m.copiaOculta = listasemail::enderecos(ComboBox3->currentText());
        m.anexos = anexos;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // From here on only "Cancelar" answers, so the fields have been copied into the message
        // before.
        mostraEnvio(true);
        try {
            enviaPorSmtp(*IdSMTP1, conta, m);
        } catch (const ErroSmtpCancelado& e) {
            // The user's own choice: said in the window, in a box only when
            // the server may have taken the message all the same.
            Memo2->appendPlainText(QStringLiteral("SMTP Status: ") + e.mensagem());
            m_enviando = false;
            // Has to precede the label text, since it clears LabelEspera.
            mostraEnvio(false);
            LabelEspera->setText(e.mensagem());
            // Depends on the wording of the exception's message; if that phrase is changed where
            // it is written, this box no longer appears.
            if (e.mensagem().contains(QLatin1String("pode ter sido entregue")))
                dialogos::mensagem(e.mensagem());
            return;
        }
    } else {
        envioxdgemail::envia(listasemail::enderecos(ComboBox2->currentText()), Edit1->text(), corpo,
                             anexos);
    }
    // Reached only when the send was neither cancelled nor ended by an exception, so addresses
    // from a failed attempt are not remembered.
    GravaEmailsDigitados();
    // Cleared before fecha, because closeEvent refuses to close while it is set.
    m_enviando = false;
    fecha();
}

// Only asks the client to stop. The send itself ends in Button1Click, where the ErroSmtpCancelado
// that results is caught.
void TEnviarEmailForm1::Button2Click() {
    if (m_enviando)
        IdSMTP1->cancela();
}

// While a send waits, only "Cancelar" takes clicks and keys; the rest of the
// window stays as it is.
void TEnviarEmailForm1::mostraEnvio(bool enviando) {
    // Lets user input through during the client's wait, without which "Cancelar" could not be
    // clicked; it is switched off again when the send ends.
    IdSMTP1->aceitaEntrada = enviando;
    for (QWidget* w :
         std::initializer_list<QWidget*>{ComboBox1, ComboBox2, ComboBox3, Edit1, Edit2,
                                         SpeedButton1, SpeedButton2, Button1, MainMenu1})
        w->setEnabled(!enviando);
    // Read-only instead of disabled, so the body can still be scrolled and read during the wait.
    Memo1->setReadOnly(enviando);
    Button2->setVisible(enviando);
    ProgressBar1->setVisible(enviando);
    if (enviando) {
        // A range of 0 to 0 shows a busy bar, used until the first dadosEnviados signal brings
        // real amounts.
        ProgressBar1->setRange(0, 0);
        // Forgets the stage of an earlier send; mostraEspera does nothing while it is empty, so
        // "Enviando…" stays until the client names its first stage.
        m_etapa.clear();
        LabelEspera->setText(QStringLiteral("Enviando…"));
        Button2->setFocus();
        m_tique->start();
    } else {
        m_tique->stop();
        LabelEspera->clear();
        Button1->setFocus();
    }
}

// Called by each tick and at the start of each stage. Times are cut to whole seconds: 4700 ms
// elapsed is shown as 4 s.
void TEnviarEmailForm1::mostraEspera() {
    if (m_etapa.isEmpty())
        return;
    LabelEspera->setText(QStringLiteral("Aguardando o servidor SMTP (%1): %2 s de no máximo %3 s.")
                             .arg(m_etapa)
                             .arg(m_relogioEtapa.elapsed() / 1000)
                             .arg(IdSMTP1->tempoLimiteMs / 1000));
}

// Remembers the addresses in the To and copy texts and also every entry of both lists, so the
// client's contacts are stored too, even those the message did not go to.
void TEnviarEmailForm1::GravaEmailsDigitados() {
    db::Table& t = MD->TbCadEmailDig;
    t.open();
    const QStringList candidatos = listasemail::candidatosGravacao(
        ComboBox2->currentText(), ComboBox3->currentText(), itens(ComboBox2), itens(ComboBox3));
    for (const QString& c : candidatos) {
        // Skips addresses stored earlier and also repeats among the candidates, since the first of
        // them has already been posted when the next is looked up.
        if (t.locate(QStringLiteral("Email"), c))
            continue;
        t.append();
        t.fieldByName(QStringLiteral("Email")).setString(c);
        t.post();
    }
}

void TEnviarEmailForm1::closeEvent(QCloseEvent* event) {
    // A send in progress holds the window until it ends.
    if (m_enviando) {
        event->ignore();
        return;
    }
    JanelaModulo::closeEvent(event);
}

void TEnviarEmailForm1::FormClose() {
    if (!MD)
        return;
    MD->TbCadEmailDig.close();
    MD->QyCadClientesFone.close();
    MD->QyCadClientesFone.unprepare();
    // The account window works on the same table, so it is left open while that window exists; its
    // own FormClose makes the matching test.
    if (!CadEmailForm1)
        MD->TbCadEmail.close();
    IdSMTP1->desconecta();
    // This window does not open these quote tables itself but closes them when it ends, so code
    // that needs them afterwards has to open them again.
    for (db::Table* t : {&MD->TbOrcamento, &MD->TbOrcMatUtil, &MD->TbOrcServicos,
                         &MD->TbOrcServExec, &MD->TbOrcServExtras, &MD->TbOrcMatContaCli})
        t->close();
}
