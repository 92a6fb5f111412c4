// Every box whose text goes to a sized field takes no more than the field
// stores, checked over the real windows against the database's own column
// declarations; a box the table below does not know fails, so a new box is
// given its field (or its reason to have none) when it is added.
#include "CenarioJanelas.h"
#include "Principal.h"

#include "backup/TConfigBackupForm1.h"
#include "clients/TCadClientesForm1.h"
#include "data/MD.h"
#include "data/SenhaProtegida.h"
#include "db/Connection.h"
#include "email/TCadEmailForm1.h"
#include "email/TEnviarEmailForm1.h"
#include "labels/TDadosEmitenteForm1.h"
#include "platform/rede/EnumeradorRede.h"
#include "quotes/TOrcamentosForm1.h"
#include "shell/JanelaModulo.h"
#include "ui/EditDados.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

namespace {

// What a box takes: a field ("Tabela.Campo"), a field with a twist, or
// nothing to do with a sized field (the reason is the entry's text).
enum class Regra { Campo, Senha, CepComHifen, Livre };
// One row of a window's table. The pointers refer to string literals, so nothing here is owned or
// freed.
struct Caixa {
    const char* nome; // object name of the box, or of the combo box holding it
    Regra regra;
    // Read as a field name only when the rule is not Livre; for a free box the text is never
    // looked up.
    const char* alvo; // "Tabela.Campo", or why the box is free
};

// The declared size, read straight from the schema.
int tamanhoDeclarado(const QString& alvo) {
    // "CadClientes.Nome" splits into "CadClientes" and "Nome".
    const QString tabela = alvo.section(QLatin1Char('.'), 0, 0);
    const QString campo = alvo.section(QLatin1Char('.'), 1, 1);
    QSqlQuery q(db::Connection::database(kAliasRavelo));
    if (Ambiente::noServidor()) {
        // The names are lowered on the way in, so the table may keep the mixed case used in the
        // entries.
        q.prepare(QStringLiteral("SELECT character_maximum_length FROM information_schema.columns "
                                 "WHERE table_name = lower(?) AND column_name = lower(?)"));
        q.addBindValue(tabela);
        q.addBindValue(campo);
        // No such column gives -1. A column without a character length has NULL there, which
        // toInt() turns into 0. The caller refuses both.
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(tabela)))
        return -1;
    // In the rows of table_info, column 1 is the name and column 2 the declared type. The name is
    // compared with its case here, unlike on the server, so entries must be spelled as in the
    // schema.
    while (q.next())
        if (q.value(1).toString() == campo) {
            // SQLite keeps the declared type as text and does not enforce its length, so the size
            // is taken from the parentheses: VARCHAR(120) gives 120, while a type without a single
            // number in parentheses gives 0.
            const auto m =
                QRegularExpression(QStringLiteral("\\((\\d+)\\)")).match(q.value(2).toString());
            return m.hasMatch() ? m.captured(1).toInt() : 0;
        }
    return -1;
}

// An enumerator that reports no machine, so the backup window's result does not depend on the
// network the test runs in.
class SemMaquinas : public EnumeradorRede {
public:
    using EnumeradorRede::EnumeradorRede;
    // Called here and not left to the base class: once this destructor has ended, a virtual call
    // to busca() no longer reaches the override below.
    ~SemMaquinas() override { aguarda(); }

protected:
    void busca(const std::function<void(const QString&, const QString&)>&) override {}
};

// The name a box is known by: its own, or its combo box's.
QString nomeDaCaixa(const QLineEdit* e) {
    // The line edit inside an editable combo box is a child of the combo, and the tables list the
    // combo's name. A box without a parent gives a null cast and falls through to its own name.
    if (const auto* c = qobject_cast<const QComboBox*>(e->parentWidget()))
        return c->objectName();
    return e->objectName();
}

} // namespace

// Qt Test runs init() and cleanup() around each data row as well as each plain test, so every
// window is checked in a scenario of its own.
class TesteLimitesCaixas : public QObject {
    Q_OBJECT
private slots:
    void init() {
        cenario = std::make_unique<CenarioJanelas>();
        cenario->amb.abreMD();
        // The factory is shared by the whole class, not held by one window, so it must be set
        // before a test opens the backup window and taken back in cleanup().
        TConfigBackupForm1::defineFabricaEnumerador(
            [](QObject* dono) { return new SemMaquinas(dono); });
    }
    void cleanup() {
        // The scenario goes before the factory is reset, so its teardown still runs with the
        // enumerator that finds nothing.
        cenario.reset();
        TConfigBackupForm1::defineFabricaEnumerador({});
    }

    void cadaCaixaComOTamanhoDoCampo_data() {
        // The number picks the case in the switch below. A row added without its case leaves the
        // window null and fails at the first check.
        QTest::addColumn<int>("janela");
        QTest::newRow("Cadastro de Clientes") << 0;
        QTest::newRow("Orçamentos") << 1;
        QTest::newRow("Dados do Emitente") << 2;
        QTest::newRow("Configura Backup") << 3;
        QTest::newRow("Cadastro de E-mail") << 4;
        QTest::newRow("Enviar E-mail") << 5;
    }
    void cadaCaixaComOTamanhoDoCampo() {
        QFETCH(int, janela);
        QWidget* w = nullptr;
        QVector<Caixa> caixas;
        switch (janela) {
        case 0:
            w = abreJanela(CadClientesForm1);
            // Only boxes found in the window are looked up here, so an entry whose box is gone
            // passes unnoticed and has to be removed by hand.
            caixas = {{"Edit1", Regra::Campo, "CadClientes.Nome"},
                      {"Edit2", Regra::Campo, "CadClientes.Fantasia"},
                      {"MaskEdit1", Regra::Livre, "CPF: a máscara fixa o tamanho"},
                      {"MaskEdit2", Regra::Livre, "CNPJ: a máscara fixa o tamanho"},
                      {"Edit16", Regra::Campo, "CadClientesDet.Observacao"},
                      {"Edit17", Regra::Campo, "CadClientesDet.Indicacao"},
                      {"Edit3", Regra::Campo, "CadClientesEnd.UF"},
                      {"Edit4", Regra::CepComHifen, "CadClientesEnd.Cep"},
                      {"Edit5", Regra::Campo, "CadClientesEnd.Endereco"},
                      {"Edit6", Regra::Campo, "CadClientesEnd.Numero"},
                      {"Edit7", Regra::Campo, "CadClientesEnd.Complemento"},
                      {"Edit8", Regra::Campo, "CadClientesEnd.Bairro"},
                      {"Edit9", Regra::Campo, "CadClientesEnd.Cidade"},
                      {"ComboBox1", Regra::Campo, "CadClientesEnd.Tipo"},
                      {"Edit10", Regra::Campo, "CadClientesFone.Contato"},
                      {"Edit11", Regra::Campo, "CadClientesFone.Setor"},
                      {"Edit12", Regra::Campo, "CadClientesFone.DDD"},
                      {"Edit13", Regra::Campo, "CadClientesFone.Fone"},
                      {"Edit14", Regra::Campo, "CadClientesFone.Ramal"},
                      {"ComboBox2", Regra::Campo, "CadClientesFone.Tipo"},
                      {"Edit15", Regra::Campo, "CadClientesFone.Email"}};
            break;
        case 1:
            w = abreJanela(OrcamentosForm1);
            caixas = {{"Edit1", Regra::Livre, "busca de cliente"},
                      {"MaskEdit1", Regra::Livre, "data: a máscara fixa o tamanho"},
                      {"Edit2", Regra::Livre, "total: número"},
                      {"Edit3", Regra::Campo, "OrcamentoServicoExec.ServicoExec"},
                      {"Edit4", Regra::Livre, "valor: número"},
                      {"Edit5", Regra::Campo, "OrcamentoMatUtilizado.MaterialUtil"},
                      {"Edit6", Regra::Livre, "quantidade: número"},
                      {"Edit7", Regra::Livre, "valor: número"},
                      {"Edit8", Regra::Campo, "OrcamentoMatContaCli.MaterialContaCli"},
                      {"Edit9", Regra::Livre, "quantidade: número"},
                      {"Edit10", Regra::Livre, "valor: número"},
                      {"Edit11", Regra::Campo, "OrcamentoServicoExtra.ServicoExtra"},
                      {"Edit12", Regra::Livre, "valor: número"}};
            break;
        case 2:
            w = abreJanela(DadosEmitenteForm1);
            // The Cep here follows the plain rule: this box is held to exactly the field's size,
            // with no room for a hyphen.
            caixas = {{"DBEdit1", Regra::Campo, "DadosEmitente.Nome"},
                      {"DBEdit2", Regra::Campo, "DadosEmitente.Endereco"},
                      {"DBEdit3", Regra::Campo, "DadosEmitente.Bairro"},
                      {"DBEdit4", Regra::Campo, "DadosEmitente.Cidade"},
                      {"DBEdit5", Regra::Campo, "DadosEmitente.Estado"},
                      {"DBEdit6", Regra::Campo, "DadosEmitente.Cep"}};
            break;
        case 3:
            w = abreJanela(ConfigBackupForm1);
            caixas = {
                {"ComboBox1", Regra::Campo, "ConfigBackup.SalvarHost"},
                {"Edit1", Regra::Campo, "ConfigBackup.UsuarioHost"},
                {"Edit2", Regra::Senha, "ConfigBackup.SenhaHost"},
                {"Edit3", Regra::Campo, "ConfigBackup.Host"},
                {"Edit4", Regra::Campo, "ConfigBackup.DiretorioHost"},
                {"ComboBox2", Regra::Campo, "ConfigBackup.MaquinaRespBackup"},
                {"ComboBox3", Regra::Campo, "ConfigBackup.FrequenciaBackup"},
                {"MaskEdit1", Regra::Livre, "hora: a máscara fixa o tamanho"},
                {"Edit5", Regra::Livre, "arquivo de certificados: uma configuração, não um campo"}};
            break;
        case 4:
            w = TCadEmailForm1::abre();
            caixas = {{"Edit1", Regra::Campo, "CadEmail.Usuario"},
                      {"Edit2", Regra::Senha, "CadEmail.Senha"},
                      {"Edit3", Regra::Campo, "CadEmail.Email"},
                      {"Edit4", Regra::Campo, "CadEmail.SMTP"},
                      {"Edit5", Regra::Campo, "CadEmail.PortaSMTP"},
                      {"Edit6", Regra::Campo, "CadEmail.POP3"},
                      {"Edit7", Regra::Campo, "CadEmail.PortaPOP"},
                      {"ComboBox1", Regra::Campo, "CadEmail.Autenticacao"}};
            break;
        case 5:
            w = TEnviarEmailForm1::abre();
            caixas = {{"ComboBox1", Regra::Livre, "conta cadastrada: só procurada, não gravada"},
                      {"ComboBox2", Regra::Livre, "lista de endereços separados por ';'"},
                      {"ComboBox3", Regra::Livre, "lista de endereços separados por ';'"},
                      {"Edit1", Regra::Livre, "assunto: não é gravado"},
                      {"Edit2", Regra::Livre, "anexos: não são gravados"}};
            break;
        }
        // A failed check returns from the test, so the search for boxes below never runs on a null
        // window.
        QVERIFY(w);
        // Lets events queued while the window opened run before the limits are read.
        QCoreApplication::processEvents();

        // The search goes through all levels and includes hidden boxes, so pages not yet shown are
        // checked too, as are the line edits inside combo boxes.
        const auto caixasDaJanela = w->findChildren<QLineEdit*>();
        // Without this, a window with no boxes would pass with nothing compared.
        QVERIFY(!caixasDaJanela.isEmpty());
        for (const QLineEdit* e : caixasDaJanela) {
            const QString nome = nomeDaCaixa(e);
            const auto def = std::find_if(caixas.cbegin(), caixas.cend(), [&](const Caixa& c) {
                return nome == QLatin1String(c.nome);
            });
            // Has to come before the entry is used, since an unknown name leaves the iterator at
            // the end.
            QVERIFY2(def != caixas.cend(),
                     qPrintable(QStringLiteral("caixa sem campo conhecido: ") + nome));
            // Skipped before the size lookup because the entry's text is a reason here, not a
            // field.
            if (def->regra == Regra::Livre)
                continue;
            const int declarado = tamanhoDeclarado(QLatin1String(def->alvo));
            QVERIFY2(declarado > 0, def->alvo);
            // A password's limit is worked out from the declared size by senhaprotegida instead of
            // being that size. A CEP typed with its hyphen needs one more character than is
            // stored: a field of 8 asks for a box of 9.
            int esperado = declarado;
            if (def->regra == Regra::Senha)
                esperado = senhaprotegida::tamanhoMaximoClara(declarado);
            else if (def->regra == Regra::CepComHifen)
                esperado = declarado + 1;
            // Equality, so a box that is too short fails as well as one too long, and so does one
            // left at Qt's default of 32767. The first mismatch ends the row; later boxes of that
            // window go unreported until it is settled.
            QVERIFY2(e->maxLength() == esperado,
                     qPrintable(QStringLiteral("%1 (%2): %3, esperado %4")
                                    .arg(nome, QLatin1String(def->alvo))
                                    .arg(e->maxLength())
                                    .arg(esperado)));
        }
    }

    // A description longer than its field: the box stops at the field's size
    // while the user types, so nothing is cut unseen when it is stored.
    void descricaoLongaParaNaCaixa() {
        TOrcamentosForm1* f = abreJanela(OrcamentosForm1);
        QVERIFY(f);
        // Well past the field: of the 310 keys typed, 120 are kept and 190 dropped.
        const QString longa = QString(310, QLatin1Char('a'));
        f->Edit5->setFocus();
        QTest::keyClicks(f->Edit5, longa);
        // The box turns the typed "a" into "A", hence toUpper(). The 120 is written out, not read
        // from the schema, so it must change along with OrcamentoMatUtilizado.MaterialUtil.
        QCOMPARE(f->Edit5->text(), longa.left(120).toUpper());
    }

    // A bound box takes its field's size as soon as its data set opens.
    void caixaVinculadaTomaOTamanhoDoCampo() {
        TDadosEmitenteForm1* f = abreJanela(DadosEmitenteForm1);
        QVERIFY(f);
        QCoreApplication::processEvents();
        f->DBEdit2->setFocus();
        // The 100 characters must stay above the declared size of Endereco, or the box would never
        // reach its limit and the comparison would fail.
        QTest::keyClicks(f->DBEdit2, QString(100, QLatin1Char('r')));
        QCOMPARE(f->DBEdit2->text().size(),
                 tamanhoDeclarado(QStringLiteral("DadosEmitente.Endereco")));
    }

private:
    // Built in init() and dropped in cleanup(), so it is null between tests.
    std::unique_ptr<CenarioJanelas> cenario;
};

RAVELO_TEST_MAIN(TesteLimitesCaixas)
#include "tst_limites_caixas.moc"
