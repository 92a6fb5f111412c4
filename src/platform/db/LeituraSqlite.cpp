/*
 * Runs reading statements directly on the SQLite handle and passes each row's chosen columns to a
 * callback. A statement is prepared once per connection and text, kept in a shared store, then
 * bound, stepped and reset on each run. Values it cannot bind make leLinhasSqlite return false
 * before anything runs, leaving the read to the caller's other path; later failures throw
 * ErroBanco. The kept statements have to be forgotten before their connection closes.
 */
#include "db/LeituraSqlite.h"

#include "db/ComandosGuardados.h"
#include "db/ErroSqlite.h"

#include <sqlite3.h>

namespace db {

namespace {

// A statement kept prepared, with its column names worked out once.
struct Preparado {
    sqlite3_stmt* stmt = nullptr;
    QStringList colunas;
    bool emUso = false;
    // Finalizing null does nothing, so a prepare that failed unwinds through here without trouble.
    ~Preparado() { sqlite3_finalize(stmt); }
};

// Never destroyed at exit: the connections' driver may already be gone.
ComandosGuardados<Preparado>& preparados() {
    static auto* todos = new ComandosGuardados<Preparado>;
    return *todos;
}

// A column as Qt's driver names it: no quotes, no table before a dot.
QString nomeDaColuna(sqlite3_stmt* stmt, int i) {
    // Quotes go first, so "Clientes"."Nome" becomes Clientes.Nome and then Nome.
    QString nome = QString::fromUtf8(sqlite3_column_name(stmt, i));
    nome.remove(QLatin1Char('"'));
    const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
    return ponto < 0 ? nome : nome.mid(ponto + 1);
}

[[noreturn]] void falha(sqlite3* conexao, int codigo, const QString& texto) {
    const ErroBanco erro = erroSqlite(conexao, codigo);
    // A condition of the file itself is thrown as it is; for other failures the statement's text
    // is what helps to find the cause.
    if (erro.causa() != ErroBanco::Causa::Outra)
        throw erro;
    throw ErroBanco(QStringLiteral("%1\nComando SQL: %2").arg(erro.mensagem(), texto.simplified()));
}

std::shared_ptr<Preparado> prepara(sqlite3* conexao, const QString& texto) {
    auto p = std::make_shared<Preparado>();
    const QByteArray utf8 = texto.toUtf8();
    // The persistent flag tells the engine the statement will be kept for long. The length is in
    // UTF-8 bytes, which accented letters make larger than texto.size().
    const int rc = sqlite3_prepare_v3(conexao, utf8.constData(), int(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &p->stmt, nullptr);
    if (rc != SQLITE_OK)
        falha(conexao, rc, texto);
    for (int i = 0; i < sqlite3_column_count(p->stmt); ++i)
        p->colunas << nomeDaColuna(p->stmt, i);
    return p;
}

// NULL as Qt's driver takes it: a null variant, or a null text or byte array
// in one.
bool nulo(const QVariant& v) {
    if (v.isNull())
        return true;
    // A variant holding a null QString is not itself null, so the text is asked too: QString()
    // binds NULL, while an empty text binds as text.
    if (v.typeId() == QMetaType::QString)
        return v.toString().isNull();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray().isNull();
    return false;
}

// The types bound exactly as Qt's driver binds them; anything else (dates,
// times) is left to it.
bool vinculavel(const QVariant& v) {
    if (nulo(v))
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

int vincula(sqlite3_stmt* stmt, int indice, const QVariant& v) {
    if (nulo(v))
        return sqlite3_bind_null(stmt, indice);
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QByteArray utf8 = v.toString().toUtf8();
        // The transient flag makes the engine copy the bytes, needed because `utf8` is gone when
        // this returns while the statement has yet to run.
        return sqlite3_bind_text(stmt, indice, utf8.constData(), int(utf8.size()),
                                 SQLITE_TRANSIENT);
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        return sqlite3_bind_blob(stmt, indice, bytes.constData(), int(bytes.size()),
                                 SQLITE_TRANSIENT);
    }
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, indice, v.toDouble());
    default: // the integers and bool
        return sqlite3_bind_int64(stmt, indice, v.toLongLong());
    }
}

void acrescenta(CelulasLidas& celulas, sqlite3_stmt* stmt, int i) {
    // The type is that of this row's cell, which in SQLite can differ from row to row whatever the
    // column declares.
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        celulas.inteiro(sqlite3_column_int64(stmt, i));
        break;
    case SQLITE_FLOAT:
        celulas.real(sqlite3_column_double(stmt, i));
        break;
    case SQLITE_BLOB: {
        // The pointer before the size, as the engine asks.
        const void* dados = sqlite3_column_blob(stmt, i);
        celulas.blob(dados, sqlite3_column_bytes(stmt, i));
        break;
    }
    case SQLITE_NULL:
        celulas.nulo();
        break;
    default: {
        // Text is fetched before its size, so that the byte count is that of the UTF-8 form.
        const auto* texto = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        celulas.texto(texto, sqlite3_column_bytes(stmt, i));
    }
    }
}

} // namespace

bool leLinhasSqlite(sqlite3* conexao, const QString& nomeConexao, const Comando& comando,
                    const EscolheColunas& escolhe, const RecebeLinha& recebe) {
    // Checked before the first step, so after a false the caller can run the statement another way
    // without delivering any row twice.
    for (const Vinculo& v : comando.vinculos)
        if (!vinculavel(v.valor))
            return false;

    std::shared_ptr<Preparado> p = preparados().pega(
        nomeConexao, comando.texto, [&] { return prepara(conexao, comando.texto); });
    if (!p)
        p = prepara(conexao, comando.texto); // already being read further up: one of its own
    sqlite3_stmt* stmt = p->stmt;
    // The reset ends the read and its lock, also when a callback throws; clearing drops the bound
    // values. `p` is declared earlier, so the statement outlives this guard.
    const EmUso emUso(*p, [](Preparado& p) {
        sqlite3_reset(p.stmt);
        sqlite3_clear_bindings(p.stmt);
    });

    int posicao = 0;
    for (const Vinculo& v : comando.vinculos) {
        int indice = 0;
        // The engine counts parameters from 1, hence the increment first. An unknown name gives
        // index 0, and a third positional value for two parameters gives 3; both are refused
        // below.
        if (v.nome.isEmpty())
            indice = ++posicao;
        else
            indice = sqlite3_bind_parameter_index(stmt, v.nome.toUtf8().constData());
        if (indice <= 0 || indice > sqlite3_bind_parameter_count(stmt))
            throw ErroBanco(QStringLiteral("O valor %1 não tem lugar no comando.\nComando SQL: %2")
                                .arg(v.nome.isEmpty() ? QString::number(posicao) : v.nome,
                                     comando.texto.simplified()));
        if (const int rc = vincula(stmt, indice, v.valor); rc != SQLITE_OK)
            falha(conexao, rc, comando.texto);
    }

    const EscolhaColunas escolha = escolhe(p->colunas);
    const auto existe = [&](int c) { return c >= 0 && c < p->colunas.size(); };
    int rc = SQLITE_OK;
    const auto celulas = std::make_shared<CelulasLidas>();
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Rows append to one shared store, and each ValoresLinha gets its starting cell and count.
        // A column that does not exist still adds a cell, so that later values keep their places.
        const qsizetype primeira = celulas->size();
        for (const int c : escolha.colunas) {
            if (existe(c))
                acrescenta(*celulas, stmt, c);
            else
                celulas->ausente();
        }
        ValoresLinha valores(celulas, primeira, escolha.colunas.size());
        // The key is 0 when none was chosen, and a NULL key reads as 0 too.
        recebe(existe(escolha.chave) ? sqlite3_column_int64(stmt, escolha.chave) : 0, valores);
    }
    // Stepping also stops on errors, such as a lock or a damaged page. Rows before the failure
    // have already reached `recebe`, so its caller must be ready to discard them.
    if (rc != SQLITE_DONE)
        falha(conexao, rc, comando.texto);
    return true;
}

void esqueceLeiturasSqlite(const QString& nomeConexao) {
    // A read still running holds its own reference in `p`, so its statement is finalized only when
    // that read ends.
    preparados().esquece(nomeConexao);
}

} // namespace db
