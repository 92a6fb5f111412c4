#include "db/Execucao.h"

#include "Erro.h"
#include "db/ComandosGuardados.h"
#include "db/Connection.h"
#include "db/Dialeto.h"
#include "db/ErroPostgresql.h"
#include "db/ErroSqlite.h"
#include "db/LeituraSqlite.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

namespace db {

namespace {

// A statement kept prepared on its connection, by its text.
struct Guardado {
    QSqlQuery q;
    bool emUso = false;
};

// Never destroyed: statements of a connection still open at exit would
// otherwise be finalized after the engine's driver is gone.
ComandosGuardados<Guardado>& guardados() {
    static auto* todos = new ComandosGuardados<Guardado>;
    return *todos;
}

// The name of the connection a statement ran on.
QString conexaoDe(const QSqlQuery& q) {
    for (const QString& nome : QSqlDatabase::connectionNames())
        if (QSqlDatabase::database(nome, false).driver() == q.driver())
            return nome;
    return {};
}

[[noreturn]] void falha(const QSqlQuery& q, const QString& comando) {
    const Dialeto& dialeto = Dialeto::ofDriver(q.driver());
    if (const QString conexao = conexaoDe(q);
        !conexao.isEmpty() && dialeto.reconnectIfLost(conexao))
        throw erroConexaoPerdida(nomeServidor(conexao), q.lastError().text());
    const ErroBanco erro = erroSqlite(q);
    // The file's own conditions already say all the user can act on.
    if (erro.causa() != ErroBanco::Causa::Outra)
        throw erro;
    throw ErroBanco(
        QStringLiteral("%1\nComando SQL: %2").arg(erro.mensagem(), comando.simplified()));
}

// By position as well as by name, so that a statement run again replaces its
// values instead of adding to them.
void vincula(QSqlQuery& q, const Vinculos& vinculos) {
    int posicao = 0;
    for (const Vinculo& v : vinculos) {
        if (v.nome.isEmpty())
            q.bindValue(posicao++, v.valor);
        else
            q.bindValue(v.nome, v.valor);
    }
}

} // namespace

void executa(QSqlQuery& q, const QString& comando, const Vinculos& vinculos) {
    q.setForwardOnly(true);
    const QString texto = Dialeto::ofDriver(q.driver()).adapt(comando);
    if (vinculos.isEmpty()) {
        // Nothing to bind: run as it stands (a server prepares no CREATE or ALTER).
        if (!q.exec(texto))
            falha(q, comando);
        return;
    }
    if (!q.prepare(texto))
        falha(q, comando);
    vincula(q, vinculos);
    if (!q.exec())
        falha(q, comando);
}

void executa(QSqlQuery& q, const Comando& comando) {
    executa(q, comando.texto, comando.vinculos);
}

QVariant executaValor(const QString& conexao, const Comando& comando) {
    QVariant valor;
    bool leu = false;
    executaLendoLinhas(
        conexao, comando,
        [](const QStringList&) {
            return EscolhaColunas{-1, {0}};
        },
        [&](qint64, ValoresLinha& valores) {
            if (!leu)
                valor = valores[0];
            leu = true;
        });
    if (!leu)
        throw ErroBanco(QStringLiteral("O comando não devolveu nenhum valor.\nComando SQL: %1")
                            .arg(comando.texto.simplified()));
    return valor;
}

void executaLendo(const QString& conexao, const Comando& comando,
                  const std::function<void(QSqlQuery&)>& leitor) {
    const QSqlDatabase db = Connection::database(conexao);
    const Dialeto& dialeto = Dialeto::of(conexao);
    const auto avulso = [&] {
        QSqlQuery q(db);
        executa(q, comando);
        leitor(q);
    };
    if (!dialeto.keepsStatements())
        return avulso();
    const std::shared_ptr<Guardado> g = guardados().pega(conexao, comando.texto, [&] {
        auto novo = std::make_shared<Guardado>();
        novo->q = QSqlQuery(db);
        novo->q.setForwardOnly(true);
        if (!novo->q.prepare(dialeto.adapt(comando.texto)))
            falha(novo->q, comando.texto);
        return novo;
    });
    if (!g)
        return avulso(); // already being read further up
    const EmUso emUso(*g, [](Guardado& g) { g.q.finish(); });
    vincula(g->q, comando.vinculos);
    if (!g->q.exec())
        falha(g->q, comando.texto);
    leitor(g->q);
}

void executaLendoLinhas(const QString& conexao, const Comando& comando,
                        const EscolheColunas& escolhe, const RecebeLinha& recebe) {
    if (Dialeto::of(conexao).keepsStatements()) {
        sqlite3* h = conexaoSqlite(Connection::database(conexao).driver());
        if (h && leLinhasSqlite(h, conexao, comando, escolhe, recebe))
            return;
    }
    executaLendo(conexao, comando, [&](QSqlQuery& q) {
        const QSqlRecord rec = q.record();
        QStringList nomes;
        for (int i = 0; i < rec.count(); ++i)
            nomes << rec.fieldName(i);
        const EscolhaColunas escolha = escolhe(nomes);
        while (q.next()) {
            ValoresLinha valores;
            valores.reserve(escolha.colunas.size());
            for (const int c : escolha.colunas)
                valores.push_back(c >= 0 ? q.value(c) : QVariant());
            recebe(escolha.chave >= 0 ? q.value(escolha.chave).toLongLong() : 0, valores);
        }
    });
}

void esqueceComandos(const QString& conexao) {
    guardados().esquece(conexao);
    esqueceLeiturasSqlite(conexao);
}

} // namespace db
