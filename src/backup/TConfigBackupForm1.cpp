/*
 * Lets the user edit the backup settings, run a backup and restore a local copy. The boxes are
 * filled from the one row of TbConfigBackup, and only Gravar writes them back; a backup takes its
 * job from the stored row. The server search and the tool runs process events while they wait, so
 * m_esperando is set meanwhile and the commands that store, delete, back up or restore, and the
 * closing of the window, are refused. The global Finalizado tells that a search has ended.
 */
#include "backup/TConfigBackupForm1.h"

#include "Erro.h"
#include "backup/ArquivoTrabalhoBackup.h"
#include "backup/ConfiguracaoBackup.h"
#include "backup/CopiasLocais.h"
#include "backup/ExecucaoFerramenta.h"
#include "backup/RelatoBackup.h"
#include "backup/RelogioBackup.h"
#include "data/Caminhos.h"
#include "data/Configuracao.h"
#include "data/MD.h"
#include "data/Rotinas.h"
#include "data/SenhaProtegida.h"
#include "db/Connection.h"
#include "db/TamanhoCampo.h"
#include "platform/rede/EnumeradorRede.h"
#include "shell/BaixaEEspera.h"
#include "shell/Complementos.h"
#include "shell/TMensagemEsperaForm1.h"
#include "shell/TMenuPrincipalForm1.h"
#include "ui/Aplicacao.h"
#include "ui/CaixasTexto.h"
#include "ui/Controles.h"
#include "ui/Dialogos.h"
#include "ui/LimiteCampo.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

// While this is set, the reminder in LembreteBackup.cpp shows nothing.
TConfigBackupForm1* ConfigBackupForm1 = nullptr;

// Kept in a variable so that another chooser can take its place. A replacement must return an
// empty text on cancel, as the dialog does, because SpeedButton6Click then leaves the box as it
// is.
std::function<QString(QWidget*, const QString&)> TConfigBackupForm1::escolheCertificados =
    [](QWidget* pai, const QString& atual) {
        return QFileDialog::getOpenFileName(
            pai, QStringLiteral("Arquivo de certificados CA"), atual,
            QStringLiteral("Certificados (*.pem *.crt *.cer);;Todos os arquivos (*)"));
    };

namespace {

const QString kNenhum = QStringLiteral("NENHUM");
// What displayText gives for the mask "99:99;_" with nothing typed. The two must change together,
// or an untouched box would be taken for a time.
const QString kHoraVazia = QStringLiteral("__:__");
const QString kChaveCertificados = QStringLiteral("Backup/CertificadosCA");

TConfigBackupForm1::FabricaEnumerador& fabrica() {
    static TConfigBackupForm1::FabricaEnumerador f;
    return f;
}

EnumeradorRede* criaEnumerador(QObject* dono) {
    if (fabrica())
        return fabrica()(dono);
    // A stored value of zero, a negative one or one that is not a number (toInt gives 0) falls
    // back to 3000.
    const int limite =
        configuracao::abre()->value(QStringLiteral("Rede/TempoBuscaMs"), 3000).toInt();
    return new EnumeradorAvahi(dono, limite > 0 ? limite : 3000);
}

// Processes events until the finished flag is set, or until the window that
// waits is gone (closed meanwhile: its search went with it).
void esperaFinalizado(const QPointer<QObject>& janela) {
    QTimer vigia; // wakes the loop now and then even without events
    vigia.start(100);
    // The flag is shared, so the caller clears it before starting the search; a true left by an
    // earlier one would end this wait at once.
    while (!Finalizado && janela)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace

// Counts for windows built afterwards: the constructor asks for the enumerator once and keeps it.
// An empty function brings back EnumeradorAvahi.
void TConfigBackupForm1::defineFabricaEnumerador(FabricaEnumerador f) {
    fabrica() = std::move(f);
}

TConfigBackupForm1::TConfigBackupForm1(QWidget* parent) : JanelaModulo(parent) {
    setObjectName(QStringLiteral("ConfigBackupForm1"));
    setWindowTitle(QStringLiteral("Configura Backup"));
    // Must come first, since the connections below need the widgets it creates.
    montaTela();
    EnumeradorRede1 = criaEnumerador(this);
    EnumeradorRede1->setObjectName(QStringLiteral("EnumeradorRede1"));
    // Search results go to the list, not to ComboBox2. FormShow copies them over after the search,
    // so what is in the box is not disturbed while servers are still being found.
    connect(EnumeradorRede1, &EnumeradorRede::OnStartSearch, this, [this] {
        if (QListWidget* l = listaMaquinas())
            l->clear();
    });
    connect(EnumeradorRede1, &EnumeradorRede::OnFoundServer, this, [this](const QString& e) {
        if (QListWidget* l = listaMaquinas())
            l->addItem(e);
    });
    connect(EnumeradorRede1, &EnumeradorRede::OnEndSearch, this, [] { Finalizado = true; });

    // The activated signal comes only from a choice made by the user. Text set by preencheCaixas
    // does not raise it, so filling the boxes does not clear or reload the host values.
    connect(ComboBox1, qOverload<int>(&QComboBox::activated), this,
            trata(this, &TConfigBackupForm1::ComboBox1Click));
    connect(SpeedButton1, &QPushButton::clicked, this,
            trata(this, &TConfigBackupForm1::SpeedButton1Click));
    connect(SpeedButton2, &QPushButton::clicked, this,
            trata(this, &TConfigBackupForm1::SpeedButton2Click));
    connect(SpeedButton4, &QPushButton::clicked, this,
            trata(this, &TConfigBackupForm1::SpeedButton4Click));
    connect(SpeedButton5, &QPushButton::clicked, this,
            trata(this, &TConfigBackupForm1::SpeedButton5Click));
    connect(SpeedButton6, &QPushButton::clicked, this,
            trata(this, &TConfigBackupForm1::SpeedButton6Click));
}

TConfigBackupForm1::~TConfigBackupForm1() {
    encerra();
}

void TConfigBackupForm1::montaTela() {
    QVBoxLayout* raiz = montaMoldura(
        {.espacamento = 4, .arquivo = QStringLiteral("Arquivo"), .sair = QStringLiteral("Sair")});

    auto* grade = new QGridLayout;
    grade->setVerticalSpacing(1);
    ComboBox1 = combo(this, "ComboBox1", {.itens = {kNenhum, kHostProprio}, .maiusculas = true});
    Edit1 = caixa(this, "Edit1");
    Edit2 = caixa(this, "Edit2");
    Edit2->setEchoMode(QLineEdit::Password);
    Edit3 = caixa(this, "Edit3");
    Edit4 = caixa(this, "Edit4");
    // Stored and compared in upper case whatever way the text got there.
    ComboBox2 = combo(this, "ComboBox2", {.maiusculas = true});
    ComboBox3 = combo(
        this, "ComboBox3",
        {.itens = {QStringLiteral("TODO DIA"), QStringLiteral("SEGUNDA"), QStringLiteral("TERÇA"),
                   QStringLiteral("QUARTA"), QStringLiteral("QUINTA"), QStringLiteral("SEXTA"),
                   QStringLiteral("SÁBADO")},
         .maiusculas = true});
    // Each box takes what its field of ConfigBackup stores.
    const auto limita = [](auto* caixa, const char* campo) {
        limitaAoCampo(caixa, kAliasRavelo, QStringLiteral("ConfigBackup"), QLatin1String(campo));
    };
    limita(ComboBox1, "SalvarHost");
    limita(Edit1, "UsuarioHost");
    // The field stores the password in its protected form, so the box is limited to the clear
    // length that tamanhoMaximoClara works out from the field's size, not to that size itself.
    limitaAoTamanho(
        Edit2, senhaprotegida::tamanhoMaximoClara(db::tamanhoCampo(
                   kAliasRavelo, QStringLiteral("ConfigBackup"), QStringLiteral("SenhaHost"))));
    limita(Edit3, "Host");
    limita(Edit4, "DiretorioHost");
    limita(ComboBox2, "MaquinaRespBackup");
    limita(ComboBox3, "FrequenciaBackup");
    MaskEdit1 = caixa(this, "MaskEdit1");
    // The mask asks for digits and checks no range: 29:75 can be typed, and this window does not
    // test it before handing it to the field.
    MaskEdit1->setInputMask(QStringLiteral("99:99;_"));
    MaskEdit1->setMaxLength(5);

    campo(grade, 0, 0, QStringLiteral("Salvar cópia em Hosting"), ComboBox1);
    campo(grade, 1, 0, QStringLiteral("Usuário"), Edit1);
    campo(grade, 1, 1, QStringLiteral("Senha"), Edit2);
    campo(grade, 2, 0, QStringLiteral("Host"), Edit3);
    campo(grade, 2, 1, QStringLiteral("Diretório Virtual"), Edit4);
    campo(grade, 3, 0, QStringLiteral("Máquina Responsável pelo Backup"), ComboBox2);
    campo(grade, 4, 0, QStringLiteral("Frequência do Backup"), ComboBox3);
    campo(grade, 4, 1, QStringLiteral("Horas"), MaskEdit1);
    Edit5 = caixa(this, "Edit5");
    Edit5->setToolTip(QStringLiteral("Arquivo com os certificados que garantem o servidor de "
                                     "cópias (FTPS). Vazio: os certificados do sistema."));
    SpeedButton6 = botao(this, "SpeedButton6", QStringLiteral("..."), {.foco = Qt::NoFocus});
    SpeedButton6->setToolTip(QStringLiteral("Escolher o arquivo de certificados"));
    SpeedButton6->setFixedWidth(
        SpeedButton6->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
    auto* certificados = new QWidget(this);
    auto* linhaCertificados = new QHBoxLayout(certificados);
    linhaCertificados->setContentsMargins(0, 0, 0, 0);
    linhaCertificados->addWidget(Edit5, 1);
    linhaCertificados->addWidget(SpeedButton6);
    auto* rotuloCertificados = new QLabel(QStringLiteral("Certificados &CA (FTPS)"), this);
    rotuloCertificados->setBuddy(Edit5);
    grade->addWidget(rotuloCertificados, 10, 0, 1, 2);
    grade->addWidget(certificados, 11, 0, 1, 2);
    raiz->addLayout(grade);

    auto* botoes = new QHBoxLayout;
    SpeedButton1 = botao(this, "SpeedButton1", QStringLiteral("&Gravar"), {.foco = Qt::NoFocus});
    SpeedButton2 = botao(this, "SpeedButton2", QStringLiteral("&Excluir"), {.foco = Qt::NoFocus});
    for (QPushButton* b : {SpeedButton1, SpeedButton2})
        botoes->addWidget(b);
    botoes->addStretch();
    raiz->addLayout(botoes);

    SpeedButton4 =
        botao(this, "SpeedButton4", QStringLiteral("Fazer Backup"), {.foco = Qt::NoFocus});
    SpeedButton4->setMinimumHeight(48);
    raiz->addWidget(SpeedButton4);

    auto* rotuloCopias = new QLabel(QStringLiteral("Cópias &locais"), this);
    // Shows the description of each copy and carries its file name as item data; SpeedButton5Click
    // needs both.
    ComboBox4 = new QComboBox(this);
    ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
    rotuloCopias->setBuddy(ComboBox4);
    SpeedButton5 =
        botao(this, "SpeedButton5", QStringLiteral("&Restaurar cópia"), {.foco = Qt::NoFocus});
    auto* restauracao = new QHBoxLayout;
    restauracao->addWidget(ComboBox4, 1);
    restauracao->addWidget(SpeedButton5);
    raiz->addWidget(rotuloCopias);
    raiz->addLayout(restauracao);
    raiz->addStretch();

    usaFonteFixa(this);
    larguraDaMascara(MaskEdit1);
}

// Uses the main window's list when there is one. Otherwise a hidden list is made on the first call
// and reused, owned by this window, so the search works without a main window too.
QListWidget* TConfigBackupForm1::listaMaquinas() {
    if (MenuPrincipalForm1 && MenuPrincipalForm1->ListBox1)
        return MenuPrincipalForm1->ListBox1;
    if (!m_listaPropria) {
        m_listaPropria = new QListWidget(this);
        m_listaPropria->hide();
    }
    return m_listaPropria;
}

// Also opens the table, which ComboBox1Click and SpeedButton1Click then use without opening it
// themselves.
void TConfigBackupForm1::preencheCaixas() {
    db::Table& t = MD->TbConfigBackup;
    t.open();
    const ConfiguracaoBackup c = leConfiguracaoBackup(t);
    mostraHost(c);
    MaskEdit1->setText(c.hora);
    ComboBox1->setEditText(c.salvarHost);
    ComboBox2->setEditText(c.maquina);
    ComboBox3->setEditText(c.frequencia);
    // This path lives in the settings and not in the row, so deleting the row or restoring a copy
    // of the database does not change it.
    Edit5->setText(configuracao::abre()->value(kChaveCertificados).toString());
}

void TConfigBackupForm1::mostraHost(const ConfiguracaoBackup& c) {
    Edit1->setText(c.usuarioHost);
    Edit2->setText(c.senhaHost);
    Edit3->setText(c.host);
    Edit4->setText(c.diretorioHost);
}

// Takes the texts as they stand; gravaConfiguracaoBackup does the upper-casing and drops the host
// values when the choice is not "PRÓPRIO".
ConfiguracaoBackup TConfigBackupForm1::configuracaoDasCaixas() const {
    ConfiguracaoBackup c;
    c.salvarHost = ComboBox1->currentText();
    c.maquina = ComboBox2->currentText();
    c.frequencia = ComboBox3->currentText();
    // An untouched box leaves the time empty, which clears the field. A half-typed one such as
    // "1_:__" differs from the empty mask and is passed on as it is.
    if (MaskEdit1->displayText() != kHoraVazia)
        c.hora = MaskEdit1->displayText();
    c.usuarioHost = Edit1->text();
    c.senhaHost = Edit2->text();
    c.host = Edit3->text();
    c.diretorioHost = Edit4->text();
    return c;
}

void TConfigBackupForm1::listaCopias() {
    ComboBox4->clear();
    // The copies come newest first, and a combo box that was empty selects the first item added,
    // so the latest copy is the one offered.
    for (const copiaslocais::Copia& c : copiaslocais::naPasta(caminhos::backup()))
        ComboBox4->addItem(copiaslocais::descricao(c), c.arquivo);
}

// Runs when the window is shown and again after the row is deleted. The stored values are put in
// the boxes before the search, so they can be seen while it runs; the machine names follow when it
// has ended.
void TConfigBackupForm1::FormShow() {
    posiciona(5, 5);
    preencheCaixas();
    listaCopias();

    QPointer<QObject> viva(this);
    {
        MensagemEspera espera;
        // Cleared before Update and not after it: a search that ended inside that call would have
        // its true overwritten, and the wait below would not end.
        Finalizado = false;
        m_esperando = true;
        const auto fim = qScopeGuard([this] { m_esperando = false; });
        EnumeradorRede1->Update();
        esperaFinalizado(viva);
    }
    // Closed while the search ran: nothing left to fill.
    if (!viva || encerrada())
        return;

    // Clearing an editable combo box empties its text as well, so the machine name is kept aside
    // and put back after the list is filled.
    const QString digitado = ComboBox2->currentText();
    ComboBox2->clear();
    QListWidget* lista = listaMaquinas();
    for (int i = 0; i < lista->count(); ++i)
        ComboBox2->addItem(ExtraiCampo(1, QStringLiteral(":"), lista->item(i)->text()));
    // The first item added to the empty box became the current one and put its name in the text.
    // Without this step and the next, the first server found would replace the stored machine.
    ComboBox2->setCurrentIndex(-1);
    ComboBox2->setEditText(digitado);
    // The wait message had the activation; the typing goes back here.
    window()->activateWindow();
    ComboBox1->setFocus();
}

void TConfigBackupForm1::closeEvent(QCloseEvent* event) {
    // The waiting method is still on the stack and goes on using this window when the wait ends,
    // so a close request is dropped, not postponed.
    if (m_esperando) {
        event->ignore();
        return;
    }
    JanelaModulo::closeEvent(event);
}

// Changes only the boxes; nothing is stored until Gravar. Going to "NENHUM" and back to "PRÓPRIO"
// brings the stored host values again, and host values typed but not stored are lost.
void TConfigBackupForm1::ComboBox1Click() {
    if (ComboBox1->currentText() == kNenhum) {
        for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4})
            e->clear();
    } else if (ComboBox1->currentText() == kHostProprio) {
        mostraHost(leConfiguracaoBackup(MD->TbConfigBackup));
    }
}

void TConfigBackupForm1::SpeedButton1Click() {
    // A click can arrive here from the event loop of a wait that has not ended yet.
    if (m_esperando)
        return;
    // A certificate file that is not there would make every upload fail later.
    const QString certificados = Edit5->text().trimmed();
    if (!certificados.isEmpty() && !QFileInfo(certificados).isFile()) {
        dialogos::erro(QStringLiteral("O arquivo de certificados CA \"%1\" não existe. Escolha o "
                                      "arquivo com o botão \"...\" ou deixe a caixa vazia para "
                                      "usar os certificados do sistema. Nada foi gravado.")
                           .arg(certificados));
        Edit5->setFocus();
        return;
    }
    // The row goes first: when it refuses a value the exception skips the next line, and the
    // certificates setting keeps its old value too.
    gravaConfiguracaoBackup(MD->TbConfigBackup, configuracaoDasCaixas());
    configuracao::grava(kChaveCertificados, certificados);
    ComboBox1->setFocus();
}

void TConfigBackupForm1::SpeedButton2Click() {
    if (m_esperando)
        return;
    if (!dialogos::confirma(QStringLiteral("Confirma a Exclusão do Registro?")))
        return;
    db::Table& t = MD->TbConfigBackup;
    if (t.isEmpty())
        return;
    t.deleteRecord();
    // Refills everything from the table, now without the row, and searches the network again.
    FormShow();
}

void TConfigBackupForm1::obtemFerramenta() {
    // Only the presence of the file is checked here. executaFerramentaBackup compares the digest
    // and deletes a file that does not match, so the next attempt finds none and downloads it
    // again.
    if (QFile::exists(arquivoComplemento(Complemento::Backup)))
        return;
    MensagemEspera espera;
    BaixaComplemento(Complemento::Backup);
    // Leaves the flag shared with the server search cleared, whatever the download made of it.
    Finalizado = false;
}

void TConfigBackupForm1::SpeedButton4Click() {
    if (m_esperando)
        return;
    db::Table& t = MD->TbConfigBackup;
    t.open();
    // The job comes from the stored row, not from the boxes.
    std::optional<trabalhobackup::DadosHost> host;
    // The password is read (and decrypted) only when it is to be used.
    if (t.fieldByName(QStringLiteral("SalvarHost")).asString() == kHostProprio) {
        const ConfiguracaoBackup c = leConfiguracaoBackup(t);
        host = trabalhobackup::DadosHost{c.usuarioHost, c.senhaHost, c.host, c.diretorioHost};
    }
    const QString arquivo = caminhos::configBackupIni();
    // With SalvarHost other than "PRÓPRIO" the host is empty and no password is written, so the
    // tool makes a local copy only.
    trabalhobackup::gravaTrabalho(arquivo, db::Connection::folder(kAliasRavelo), host);
    // An "S" left by an earlier run, together with a tool that ends with code 0 and reports
    // nothing, would otherwise be shown as a success.
    trabalhobackup::descartaResultadoECopia(arquivo);
    // The password is needed only for the tool's run, whatever becomes of it.
    auto semSenha = qScopeGuard(
        [&arquivo] { protegido([&arquivo] { trabalhobackup::removeSenha(arquivo); }); });

    relatobackup::Execucao execucao;
    {
        m_esperando = true;
        // Its own block, so that the commands are accepted again before the result is stored and
        // shown, also when the download or the run throws.
        const auto fim = qScopeGuard([this] { m_esperando = false; });
        obtemFerramenta();
        execucao = executaFerramentaBackup();
    }
    // The wait message had the activation; the typing comes back here.
    window()->activateWindow();
    // On the normal path the password is removed by a plain call: if that fails, the exception
    // leaves this method before any success is stored or shown. The guard serves the paths where
    // something else has already thrown.
    semSenha.dismiss();
    trabalhobackup::removeSenha(arquivo);

    const relatobackup::Relato relato =
        relatobackup::backup(execucao, trabalhobackup::leResultadoCompleto(arquivo));
    if (relato.sucesso) {
        t.edit();
        // The reminder keeps quiet while today is before this date. A backup made on 14/12/2026
        // stores 15/12/2026, so nothing more is said on the 14th. After a failure the old date
        // stays and the reminder goes on.
        t.fieldByName(QStringLiteral("DataBackup"))
            .setDate(relogiobackup::agora().date().addDays(1));
        t.post();
    }
    listaCopias();
    if (relato.sucesso)
        dialogos::mensagem(relato.texto);
    else
        dialogos::erro(relato.texto);
}

namespace {

// Every data set of the data module lets go of the database (the restore
// replaces its file; the tool refuses while anything holds it).
void fechaBanco() {
    // The list is kept by hand: a data set added to the data module that uses this database
    // belongs here as well. The connection itself is closed after them.
    for (db::DataSet* ds : std::initializer_list<db::DataSet*>{
             &MD->Query3, &MD->Query1, &MD->Query2, &MD->QyCadClientesEnd, &MD->QyCadClientesFone,
             &MD->QyCadClientes, &MD->TbOrcamento, &MD->TbOrcServicos, &MD->TbOrcServExec,
             &MD->TbOrcMatUtil, &MD->TbOrcMatContaCli, &MD->TbOrcServExtras, &MD->TbCadEmail,
             &MD->TbConfigBackup, &MD->TbCadEmailDig, &MD->TbCadClientesDet})
        ds->close();
    db::Connection::closeAlias(kAliasRavelo);
}

} // namespace

void TConfigBackupForm1::SpeedButton5Click() {
    if (m_esperando)
        return;
    // The box cannot be edited and selects its first item by itself, so a negative index means
    // that the list is empty.
    if (ComboBox4->currentIndex() < 0) {
        dialogos::mensagem(QStringLiteral("Não há cópia local para restaurar. As cópias feitas "
                                          "por \"Fazer Backup\" aparecem nesta lista."));
        return;
    }
    // Text and path are taken before the run: the selection can change while events are processed,
    // and the report must name the copy that was really asked for.
    const QString quando = ComboBox4->currentText();
    const QString copia = QDir(caminhos::backup()).filePath(ComboBox4->currentData().toString());
    if (!dialogos::confirma(
            QStringLiteral("Restaurar a cópia de %1?\n\nOs dados gravados depois desse momento "
                           "(clientes, orçamentos, e-mails e configurações) serão substituídos "
                           "pelos da cópia. O banco de dados atual será guardado ao lado, na "
                           "pasta do banco de dados.")
                .arg(quando)))
        return;

    relatobackup::Execucao execucao;
    {
        m_esperando = true;
        const auto fim = qScopeGuard([this] { m_esperando = false; });
        // Comes before the database is closed, so a download that throws leaves the application
        // with its data still open.
        obtemFerramenta();
        fechaBanco();
        try {
            execucao = executaFerramentaBackup({QStringLiteral("--restaura"), copia});
        } catch (...) {
            // The database is opened again before the first error goes on to the caller, since the
            // code that does so on the normal path is skipped.
            protegido([] { abreBancoRavelo(); });
            throw;
        }
    }
    window()->activateWindow();
    const relatobackup::Relato relato = relatobackup::restauracao(execucao, quando);
    // Opened again whatever the run did: the application cannot work without it.
    try {
        abreBancoRavelo();
    } catch (const Erro& e) {
        // The messages at the end are not reached from here, so the outcome of the restore is told
        // in the same text as the failure to open.
        throw Erro(relato.texto +
                   QStringLiteral("\n\nO banco de dados não pôde ser aberto de novo. Feche o "
                                  "Ravelo e abra-o outra vez; se o problema continuar, chame o "
                                  "suporte técnico.\n\nDetalhes técnicos: ") +
                   e.mensagem());
    }
    // The backup settings are in the database too, so a restored copy may bring other values. This
    // also opens TbConfigBackup again, which fechaBanco had closed.
    preencheCaixas();
    listaCopias();
    if (relato.sucesso)
        dialogos::mensagem(relato.texto);
    else
        dialogos::erro(relato.texto);
}

// Only fills the box. Whether the file exists is checked by Gravar, which is also what stores the
// path.
void TConfigBackupForm1::SpeedButton6Click() {
    const QString escolhido = escolheCertificados(this, Edit5->text().trimmed());
    if (!escolhido.isEmpty())
        Edit5->setText(QDir::toNativeSeparators(escolhido));
    Edit5->setFocus();
}
