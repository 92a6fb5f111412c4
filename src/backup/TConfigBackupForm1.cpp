#include "backup/TConfigBackupForm1.h"

#include "backup/ArquivoTrabalhoBackup.h"
#include "backup/LembreteBackup.h"
#include "backup/ModuloBackup.h"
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
#include "ui/Dialogos.h"
#include "ui/LimiteCampo.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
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

TConfigBackupForm1* ConfigBackupForm1 = nullptr;

void registraModuloBackup() {
    registraModulo(
        4, {[]() -> QWidget* { return ConfigBackupForm1 ? ConfigBackupForm1->janela() : nullptr; },
            [] { abreJanela(ConfigBackupForm1); }});
}

void registraLembreteBackup(TMenuPrincipalForm1& principal) {
    principal.adicionaTarefaMinuto([&principal] {
        lembretebackup::Timer1Timer(principal.Timer1, principal.TcpClient1.nomeLocal());
    });
}

namespace {

const QString kNenhum = QStringLiteral("NENHUM");
const QString kProprio = QStringLiteral("PRÓPRIO");
const QString kHoraVazia = QStringLiteral("__:__");

TConfigBackupForm1::FabricaEnumerador& fabrica() {
    static TConfigBackupForm1::FabricaEnumerador f;
    return f;
}

EnumeradorRede* criaEnumerador(QObject* dono) {
    if (fabrica())
        return fabrica()(dono);
    const int limite =
        configuracao::abre()->value(QStringLiteral("Rede/TempoBuscaMs"), 3000).toInt();
    return new EnumeradorAvahi(dono, limite > 0 ? limite : 3000);
}

// Processes events until the finished flag is set, or until the window that
// waits is gone (closed meanwhile: its search went with it).
void esperaFinalizado(const QPointer<QObject>& janela) {
    QTimer vigia; // wakes the loop now and then even without events
    vigia.start(100);
    while (!Finalizado && janela)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

QLineEdit* caixa(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    return e;
}

QComboBox* combo(QWidget* pai, const char* nome, const QStringList& itens, bool maiusculas) {
    auto* c = new QComboBox(pai);
    c->setObjectName(QLatin1String(nome));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(itens);
    c->setCurrentIndex(-1);
    if (maiusculas)
        c->setValidator(new ValidadorCaixa(true, c));
    return c;
}

void campo(QGridLayout* grade, int linha, int coluna, const QString& rotulo, QWidget* w,
           int colunas = 1) {
    auto* l = new QLabel(rotulo, w->parentWidget());
    l->setBuddy(w);
    grade->addWidget(l, linha * 2, coluna, 1, colunas);
    grade->addWidget(w, linha * 2 + 1, coluna, 1, colunas);
}

QString texto(db::Table& t, const char* campo) {
    return t.fieldByName(QLatin1String(campo)).asString();
}

// The host password in clear, from its stored form (a clear value stays as is).
QString senhaHost(db::Table& t) {
    return senhaprotegida::revela(texto(t, "SenhaHost"));
}

} // namespace

void TConfigBackupForm1::defineFabricaEnumerador(FabricaEnumerador f) {
    fabrica() = std::move(f);
}

TConfigBackupForm1::TConfigBackupForm1(QWidget* parent) : JanelaModulo(parent) {
    setObjectName(QStringLiteral("ConfigBackupForm1"));
    setWindowTitle(QStringLiteral("Configura Backup"));
    montaTela();
    EnumeradorRede1 = criaEnumerador(this);
    EnumeradorRede1->setObjectName(QStringLiteral("EnumeradorRede1"));
    connect(EnumeradorRede1, &EnumeradorRede::OnStartSearch, this, [this] {
        if (QListWidget* l = listaMaquinas())
            l->clear();
    });
    connect(EnumeradorRede1, &EnumeradorRede::OnFoundServer, this, [this](const QString& e) {
        if (QListWidget* l = listaMaquinas())
            l->addItem(e);
    });
    connect(EnumeradorRede1, &EnumeradorRede::OnEndSearch, this, [] { Finalizado = true; });

    connect(ComboBox1, qOverload<int>(&QComboBox::activated), this,
            trata(this, &TConfigBackupForm1::ComboBox1Click));
    connect(SpeedButton1, &QPushButton::clicked, this,
            trata(this, &TConfigBackupForm1::SpeedButton1Click));
    connect(SpeedButton2, &QPushButton::clicked, this,
            trata(this, &TConfigBackupForm1::SpeedButton2Click));
    connect(SpeedButton4, &QPushButton::clicked, this,
            trata(this, &TConfigBackupForm1::SpeedButton4Click));
}

TConfigBackupForm1::~TConfigBackupForm1() {
    encerra();
}

void TConfigBackupForm1::montaTela() {
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 0, 4, 0);
    raiz->setSpacing(4);
    const MenuArquivo menu =
        criaMenuArquivo(raiz, {}, QStringLiteral("Arquivo"), QStringLiteral("Sair"));
    MainMenu1 = menu.MainMenu1;
    Arquivo1 = menu.Arquivo1;
    Sair1 = menu.Sair1;

    auto* grade = new QGridLayout;
    grade->setVerticalSpacing(1);
    ComboBox1 = combo(this, "ComboBox1", {kNenhum, kProprio}, true);
    Edit1 = caixa(this, "Edit1");
    Edit2 = caixa(this, "Edit2");
    Edit2->setEchoMode(QLineEdit::Password);
    Edit3 = caixa(this, "Edit3");
    Edit4 = caixa(this, "Edit4");
    ComboBox2 = combo(this, "ComboBox2", {}, false);
    ComboBox3 = combo(this, "ComboBox3",
                      {QStringLiteral("TODO DIA"), QStringLiteral("SEGUNDA"),
                       QStringLiteral("TERÇA"), QStringLiteral("QUARTA"), QStringLiteral("QUINTA"),
                       QStringLiteral("SEXTA"), QStringLiteral("SÁBADO")},
                      false);
    // Each box takes what its field of ConfigBackup stores.
    const auto limita = [](auto* caixa, const char* campo) {
        limitaAoCampo(caixa, kAliasRavelo, QStringLiteral("ConfigBackup"), QLatin1String(campo));
    };
    limita(ComboBox1, "SalvarHost");
    limita(Edit1, "UsuarioHost");
    limitaAoTamanho(
        Edit2, senhaprotegida::tamanhoMaximoClara(db::tamanhoCampo(
                   kAliasRavelo, QStringLiteral("ConfigBackup"), QStringLiteral("SenhaHost"))));
    limita(Edit3, "Host");
    limita(Edit4, "DiretorioHost");
    limita(ComboBox2, "MaquinaRespBackup");
    limita(ComboBox3, "FrequenciaBackup");
    MaskEdit1 = caixa(this, "MaskEdit1");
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
    raiz->addLayout(grade);

    auto* botoes = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("&Gravar"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("&Excluir"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    for (QPushButton* b : {SpeedButton1, SpeedButton2}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    raiz->addLayout(botoes);

    SpeedButton4 = new QPushButton(QStringLiteral("Fazer Backup"), this);
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    SpeedButton4->setAutoDefault(false);
    SpeedButton4->setFocusPolicy(Qt::NoFocus);
    SpeedButton4->setMinimumHeight(48);
    raiz->addWidget(SpeedButton4);
    raiz->addStretch();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    raiz->addWidget(StatusBar1);

    usaFonteFixa(this);
    larguraDaMascara(MaskEdit1);
}

QListWidget* TConfigBackupForm1::listaMaquinas() {
    if (MenuPrincipalForm1 && MenuPrincipalForm1->ListBox1)
        return MenuPrincipalForm1->ListBox1;
    if (!m_listaPropria) {
        m_listaPropria = new QListWidget(this);
        m_listaPropria->hide();
    }
    return m_listaPropria;
}

void TConfigBackupForm1::FormShow() {
    posiciona(5, 5);
    db::Table& t = MD->TbConfigBackup;
    t.open();
    Edit1->setText(texto(t, "UsuarioHost"));
    Edit2->setText(senhaHost(t));
    Edit3->setText(texto(t, "Host"));
    Edit4->setText(texto(t, "DiretorioHost"));
    // The field renders a time of day with seconds; the box shows hours and minutes.
    MaskEdit1->setText(texto(t, "HoraBackup").left(5));
    ComboBox1->setEditText(texto(t, "SalvarHost"));
    ComboBox2->setEditText(texto(t, "MaquinaRespBackup"));
    ComboBox3->setEditText(texto(t, "FrequenciaBackup"));

    QPointer<QObject> viva(this);
    {
        MensagemEspera espera;
        Finalizado = false;
        m_esperando = true;
        const auto fim = qScopeGuard([this] { m_esperando = false; });
        EnumeradorRede1->Update();
        esperaFinalizado(viva);
    }
    // Closed while the search ran: nothing left to fill.
    if (!viva || encerrada())
        return;

    const QString digitado = ComboBox2->currentText();
    ComboBox2->clear();
    QListWidget* lista = listaMaquinas();
    for (int i = 0; i < lista->count(); ++i)
        ComboBox2->addItem(ExtraiCampo(1, QStringLiteral(":"), lista->item(i)->text()));
    ComboBox2->setCurrentIndex(-1);
    ComboBox2->setEditText(digitado);
    // The wait message had the activation; the typing goes back here.
    window()->activateWindow();
    ComboBox1->setFocus();
}

void TConfigBackupForm1::closeEvent(QCloseEvent* event) {
    if (m_esperando) {
        event->ignore();
        return;
    }
    JanelaModulo::closeEvent(event);
}

void TConfigBackupForm1::ComboBox1Click() {
    if (ComboBox1->currentText() == kNenhum) {
        for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4})
            e->clear();
    } else if (ComboBox1->currentText() == kProprio) {
        db::Table& t = MD->TbConfigBackup;
        Edit1->setText(texto(t, "UsuarioHost"));
        Edit2->setText(senhaHost(t));
        Edit3->setText(texto(t, "Host"));
        Edit4->setText(texto(t, "DiretorioHost"));
    }
}

void TConfigBackupForm1::SpeedButton1Click() {
    db::Table& t = MD->TbConfigBackup;
    t.edit();
    try {
        t.fieldByName(QStringLiteral("SalvarHost")).setString(ComboBox1->currentText());
        t.fieldByName(QStringLiteral("MaquinaRespBackup")).setString(ComboBox2->currentText());
        t.fieldByName(QStringLiteral("FrequenciaBackup")).setString(ComboBox3->currentText());
        if (MaskEdit1->displayText() != kHoraVazia)
            t.fieldByName(QStringLiteral("HoraBackup")).setString(MaskEdit1->displayText());
        else
            t.fieldByName(QStringLiteral("HoraBackup")).clear();
        if (ComboBox1->currentText() == kProprio) {
            t.fieldByName(QStringLiteral("UsuarioHost")).setString(Edit1->text());
            t.fieldByName(QStringLiteral("SenhaHost"))
                .setString(senhaprotegida::protege(Edit2->text()));
            t.fieldByName(QStringLiteral("Host")).setString(Edit3->text());
            t.fieldByName(QStringLiteral("DiretorioHost")).setString(Edit4->text());
        } else {
            for (const char* c : {"UsuarioHost", "SenhaHost", "Host", "DiretorioHost"})
                t.fieldByName(QLatin1String(c)).clear();
        }
        t.post();
    } catch (...) {
        // A value the field refuses: nothing is stored and the row is left as it was.
        t.cancel();
        throw;
    }
    ComboBox1->setFocus();
}

void TConfigBackupForm1::SpeedButton2Click() {
    if (!dialogos::confirma(QStringLiteral("Confirma a Exclusão do Registro?")))
        return;
    db::Table& t = MD->TbConfigBackup;
    if (t.isEmpty())
        return;
    t.deleteRecord();
    FormShow();
}

void TConfigBackupForm1::SpeedButton4Click() {
    db::Table& t = MD->TbConfigBackup;
    t.open();
    // The job comes from the stored row, not from the boxes.
    std::optional<trabalhobackup::DadosHost> host;
    if (texto(t, "SalvarHost") == kProprio)
        host = trabalhobackup::DadosHost{texto(t, "UsuarioHost"), senhaHost(t), texto(t, "Host"),
                                         texto(t, "DiretorioHost")};
    const QString arquivo = caminhos::configBackupIni();
    trabalhobackup::gravaTrabalho(arquivo, db::Connection::folder(kAliasRavelo), host);
    trabalhobackup::descartaResultado(arquivo);
    // The password is needed only for the tool's run, whatever becomes of it.
    auto semSenha = qScopeGuard(
        [&arquivo] { protegido([&arquivo] { trabalhobackup::removeSenha(arquivo); }); });

    QPointer<QObject> viva(this);
    if (!QFile::exists(arquivoComplemento(Complemento::Backup))) {
        MensagemEspera espera;
        m_esperando = true;
        const auto fim = qScopeGuard([this] { m_esperando = false; });
        BaixaComplemento(Complemento::Backup);
        Finalizado = false;
    }
    ExecutaComplemento(Complemento::Backup);
    semSenha.dismiss();
    trabalhobackup::removeSenha(arquivo);
    if (!viva || encerrada())
        return;

    if (trabalhobackup::leResultado(arquivo) == QLatin1String("S")) {
        t.edit();
        t.fieldByName(QStringLiteral("DataBackup"))
            .setDate(relogiobackup::agora().date().addDays(1));
        t.post();
    }
}
