/*
 * Searches, saves and deletes clients through the shared datasets of MD. A search leaves its rows
 * in Query1, while saving works on the current row of QyCadClientes, or an appended one, and then
 * on the detail row with the same CodCliente. Deleting starts from the current row of
 * QyCadClientes, removes the dependent rows and the client in one transaction, and turns to the
 * PDF files after that. Callers therefore have to position QyCadClientes before editing or
 * deleting.
 */
#include "clients/OperacoesClientes.h"

#include "Erro.h"
#include "data/Acentos.h"
#include "data/Configuracao.h"
#include "data/MD.h"
#include "data/PdfsOrcamento.h"
#include "data/Rotinas.h"
#include "db/Connection.h"

#include <QRegularExpression>

const QString kSqlFantasiaContem =
    QStringLiteral("SELECT * FROM CadClientes WHERE Fantasia Like :Par0");
// The two Busca columns are matched against a key passed through semAcentos; Nome and Fantasia are
// matched against the text as typed.
const QString kSqlNomeBuscaComeca =
    QStringLiteral("SELECT * FROM CadClientes WHERE NomeBusca Like :Par0");
const QString kSqlFantasiaBuscaContem =
    QStringLiteral("SELECT * FROM CadClientes WHERE FantasiaBusca Like :Par0");

namespace {

void abre(db::Query& q, const QString& linha, const QVariant& par0) {
    q.close();
    q.clearSql();
    q.addSql(linha);
    q.setPar0(par0);
    q.open();
}

// Whole number without blanks or other signs in it.
qint64 codigoDoTexto(const QString& texto) {
    // Eighteen digits at most keep the value inside qint64, whose limit has nineteen, so
    // toLongLong cannot overflow.
    static const QRegularExpression inteiro(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    if (!inteiro.match(texto).hasMatch())
        throw ErroConversao(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return texto.toLongLong();
}

void executa(db::Query& q, const QStringList& linhas, int codigo) {
    q.close();
    q.setSql(linhas);
    q.setPar0(codigo);
    q.execSql();
}

} // namespace

void pesquisaClientes(const QString& texto) {
    if (texto.isEmpty())
        return;
    db::Query& q = MD->Query1;
    // The grid on Query1 reloads once, whatever the statements tried.
    q.emLote([&] {
        if (!SemLetras(texto)) {
            // Without accents on both sides: every row the plain LIKE finds,
            // and those that differ from the text only in accents.
            const bool semAcento = configuracao::buscaIgnoraAcentos();
            const QString chave = semAcento ? semAcentos(texto) : texto;
            abre(q,
                 semAcento ? kSqlNomeBuscaComeca
                           : QStringLiteral("SELECT * FROM CadClientes WHERE Nome Like :Par0"),
                 chave + QLatin1Char('%'));
            // Fantasia is tried only when no Nome starts with the text: with accents kept, "Ana"
            // looks for "Ana%" and then for "%Ana%".
            if (q.isEmpty())
                abre(q, semAcento ? kSqlFantasiaBuscaContem : kSqlFantasiaContem,
                     QLatin1Char('%') + chave + QLatin1Char('%'));
        } else {
            // A code that is not a whole number, such as "12-3", throws here, before abre touches
            // Query1, so the earlier rows stay.
            const qint64 codigo = codigoDoTexto(texto);
            abre(q, QStringLiteral("SELECT * FROM CadClientes WHERE (CodCliente) = :Par0"), codigo);
        }
    });
}

bool documentoCadastrado(const QString& campo, const QString& numero, QString* nome) {
    // The column name is spliced into the SQL, so campo only picks between two fixed names;
    // whatever is not CNPJ counts as CPF.
    const QString coluna = campo.compare(QLatin1String("CNPJ"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("CNPJ")
                               : QStringLiteral("CPF");
    db::Query q;
    abre(q, QStringLiteral("SELECT * FROM CadClientes WHERE %1 = :Par0").arg(coluna), numero);
    if (q.isEmpty())
        return false;
    if (nome)
        *nome = q.fieldByName(QStringLiteral("Nome")).asString();
    return true;
}

QList<int> orcamentosDoCliente(int codCliente) {
    db::Query q;
    abre(q, QStringLiteral("SELECT NumeroOrc FROM Orcamento WHERE (CodCliente) = :Par0"),
         codCliente);
    QList<int> numeros;
    for (q.first(); !q.eof(); q.next())
        numeros << q.field(0).asInteger();
    return numeros;
}

namespace {

// A number typed makes the type; an empty one is cleared and leaves the type.
void gravaDocumento(db::Query& q, const QString& campo, const QString& numero,
                    const QString& tipo) {
    if (numero.isEmpty()) {
        q.fieldByName(campo).clear();
        return;
    }
    q.fieldByName(campo).setString(numero);
    q.fieldByName(QStringLiteral("Tipo")).setString(tipo);
}

void gravaDetalheCliente(int codigo, const QString& observacao, const QString& indicacao) {
    db::Table& det = MD->TbCadClientesDet;
    det.open();
    // A detail row is kept only while one of the two texts is filled: clearing both deletes it,
    // and filling one edits the row found or appends a new one.
    if (!observacao.isEmpty() || !indicacao.isEmpty()) {
        if (det.locate(QStringLiteral("CodCliente"), codigo)) {
            det.edit();
        } else {
            det.append();
            det.fieldByName(QStringLiteral("CodCliente")).setInteger(codigo);
        }
        det.fieldByName(QStringLiteral("Observacao")).setString(observacao);
        det.fieldByName(QStringLiteral("Indicacao")).setString(indicacao);
        det.post();
    } else if (det.locate(QStringLiteral("CodCliente"), codigo)) {
        det.deleteRecord();
    }
}

} // namespace

int gravaCliente(const CadastroCliente& dados, bool novo) {
    db::Query& q = MD->QyCadClientes;
    if (novo)
        q.append();
    else
        q.edit();
    try {
        q.fieldByName(QStringLiteral("Nome")).setString(dados.nome);
        q.fieldByName(QStringLiteral("Fantasia")).setString(dados.fantasia);
        // CPF is written before CNPJ, so a client with both numbers ends with Tipo "J".
        gravaDocumento(q, QStringLiteral("CPF"), dados.cpf, QStringLiteral("F"));
        gravaDocumento(q, QStringLiteral("CNPJ"), dados.cnpj, QStringLiteral("J"));
        q.post();
    } catch (...) {
        // A row left half-written would be posted by the next move.
        q.cancel();
        throw;
    }
    // Read after post, since a new client's code is not among the fields set here; the detail row
    // needs it as its key.
    const int codigo = q.fieldByName(QStringLiteral("CodCliente")).asInteger();
    gravaDetalheCliente(codigo, dados.observacao, dados.indicacao);
    return codigo;
}

void excluiClienteAtual() {
    db::Query& clientes = MD->QyCadClientes;
    // Kept in a variable because the statements and the recovery below still need it once the row
    // is gone.
    const int codigo = clientes.fieldByName(QStringLiteral("CodCliente")).asInteger();
    // Read before the rows go: their PDFs follow them.
    const QList<int> orcamentos = orcamentosDoCliente(codigo);
    // Each of these tables is cleared by the same CodCliente condition, so a table added here
    // needs that column.
    static const char* const tabelasOrcamento[] = {"Orcamento",
                                                   "OrcamentoServicos",
                                                   "OrcamentoServicoExec",
                                                   "OrcamentoMatUtilizado",
                                                   "OrcamentoMatContaCli",
                                                   "OrcamentoServicoExtra"};
    MD->TbCadClientesDet.open();
    try {
        // An error in any of these deletes undoes the ones before it, and the client's own row
        // goes last.
        db::Connection::transaction(kAliasRavelo, [&] {
            for (const char* tabela : tabelasOrcamento)
                executa(MD->Query3,
                        {QStringLiteral("DELETE FROM ") + QLatin1String(tabela),
                         QStringLiteral("WHERE"), QStringLiteral("(CodCliente) = :Par0")},
                        codigo);
            MD->Query3.unprepare();
            executa(MD->QyCadClientesEnd,
                    {QStringLiteral("DELETE FROM CadClientesEnd WHERE (CodCliente) = :Par0")},
                    codigo);
            executa(MD->QyCadClientesFone,
                    {QStringLiteral("DELETE FROM CadClientesFone WHERE (CodCliente) = :Par0")},
                    codigo);
            if (MD->TbCadClientesDet.locate(QStringLiteral("CodCliente"), codigo))
                MD->TbCadClientesDet.deleteRecord();
            clientes.deleteRecord();
        });
    } catch (...) {
        // The database is as it was; bring the cached rows back in line with it.
        // The error to report is the one that stopped the delete.
        try {
            MD->Query3.unprepare();
            MD->TbCadClientesDet.refresh();
            // Reopening rereads the clients and loses the position, so locate returns to the
            // client that was not deleted.
            clientes.close();
            clientes.open();
            clientes.locate(QStringLiteral("CodCliente"), codigo);
        } catch (...) {
        }
        throw;
    }
    // Files cannot be rolled back, so they are deleted only once the transaction has succeeded. An
    // Erro here therefore leaves the rows deleted, and the new message says so before adding the
    // original text.
    try {
        apagaPdfsOrcamentos(orcamentos);
    } catch (const Erro& e) {
        throw Erro(QStringLiteral("O cliente e os seus orçamentos foram excluídos, mas alguns PDFs "
                                  "não puderam ser apagados.\n\n") +
                   e.mensagem());
    }
}
