/*
 * Turns a libpq connection string into an ordered list of keyword and value pairs, writes such a
 * list back as a string, and opens a QPSQL connection from it. Reading what escreveConexao wrote
 * gives the same pairs, so a caller can read a string, add a pair and pass the result on.
 * abreConexao gives five of the keywords to Qt's own setters and the rest to its connect options.
 * When the server does not let it in, the driver's text decides which advice the user sees.
 */
#include "data/postgresql/ConexaoPostgresql.h"

#include "Erro.h"

#include <QSqlError>

namespace postgresql {

namespace {

// The string itself is not repeated: it may hold a password.
ErroBanco erroSintaxe(const QString& falta) {
    return ErroBanco(
        QStringLiteral("A conexão com o servidor PostgreSQL está mal escrita: %1.").arg(falta));
}

// What the user can do about a server that did not let the connection in,
// told from libpq's text (it gives no code for these), the text after it.
QString motivoSemConexao(const ParametrosConexao& parametros, const QString& texto) {
    const QString host = valorConexao(parametros, QStringLiteral("host"));
    const QString porta = valorConexao(parametros, QStringLiteral("port"));
    const QString banco = valorConexao(parametros, QStringLiteral("dbname"));
    const QString usuario = valorConexao(parametros, QStringLiteral("user"));
    // Host "servidor" with port "5432" is shown as "servidor:5432"; with neither given it is
    // "local".
    const QString servidor = (host.isEmpty() ? QStringLiteral("local") : host) +
                             (porta.isEmpty() ? QString() : QLatin1Char(':') + porta);
    QString simples;
    // The order of the tests matters. A missing role also "does not exist", so this branch asks
    // for the word "database" as well and leaves the role to the next one. A text that matches no
    // branch is reported as a server that did not answer.
    if (texto.contains(u"does not exist") && texto.contains(u"database"))
        simples = QStringLiteral("O banco de dados \"%1\" não existe no servidor %2. Crie-o "
                                 "(createdb) ou corrija o nome em Dados/Servidor nas "
                                 "configurações.")
                      .arg(banco, servidor);
    else if (texto.contains(u"authentication") || texto.contains(u"no password") ||
             texto.contains(u"pg_hba.conf") || texto.contains(u"role"))
        simples = QStringLiteral("O servidor de banco de dados %1 recusou o usuário \"%2\" ou a "
                                 "senha. Confira o usuário em Dados/Servidor e a senha (em "
                                 "~/.pgpass ou nas configurações).")
                      .arg(servidor, usuario);
    else if (texto.contains(u"certificate") || texto.contains(u"SSL"))
        simples = QStringLiteral("A conexão segura com o servidor de banco de dados %1 falhou: o "
                                 "certificado dele não foi aceito ou ele não oferece TLS. "
                                 "Confira sslmode e sslrootcert em Dados/Servidor.")
                      .arg(servidor);
    else
        simples = QStringLiteral("O servidor de banco de dados %1 não respondeu. Confira se ele "
                                 "está ligado e se a rede desta estação está funcionando, e abra "
                                 "o Ravelo de novo.")
                      .arg(servidor);
    return simples + QLatin1Char('\n') + texto.trimmed();
}

bool espaco(QChar c) {
    return c.isSpace();
}

} // namespace

// A single pass with the index i: each turn skips blanks, then reads a keyword, its "=" and its
// value. For host=a password='b c' the result is (host, a) and (password, b c). An empty or blank
// text gives an empty list.
ParametrosConexao leConexao(const QString& texto) {
    ParametrosConexao resultado;
    qsizetype i = 0;
    const qsizetype n = texto.size();
    for (;;) {
        while (i < n && espaco(texto[i]))
            ++i;
        // The text may end here, between two pairs; an end inside a keyword, or before its "=", is
        // an error.
        if (i == n)
            break;
        const qsizetype inicioChave = i;
        while (i < n && texto[i] != u'=' && !espaco(texto[i]))
            ++i;
        const QString chave = texto.mid(inicioChave, i - inicioChave);
        while (i < n && espaco(texto[i]))
            ++i;
        // Blanks before the "=" were skipped above, so "port = 5432" is accepted. A word without
        // "=" is refused, and so is an "=" with no keyword before it.
        if (chave.isEmpty() || i == n || texto[i] != u'=')
            throw erroSintaxe(QStringLiteral("falta \"=\" depois de \"%1\"").arg(chave));
        ++i;
        // Blanks after the "=" are skipped too, so an empty value followed by another pair has to
        // be written '': in "port= user=x" the port's value would be "user=x".
        while (i < n && espaco(texto[i]))
            ++i;
        QString valor;
        if (i < n && texto[i] == u'\'') {
            ++i;
            bool fechado = false;
            while (i < n) {
                // A backslash takes the next character as it stands, so \' does not close the
                // value. The test on i + 1 keeps the read inside the text: a backslash in the last
                // position is kept as itself, and the value then counts as not closed.
                if (texto[i] == u'\\' && i + 1 < n) {
                    valor += texto[i + 1];
                    i += 2;
                } else if (texto[i] == u'\'') {
                    fechado = true;
                    ++i;
                    break;
                } else {
                    valor += texto[i++];
                }
            }
            if (!fechado)
                throw erroSintaxe(
                    QStringLiteral("falta fechar as aspas do valor de \"%1\"").arg(chave));
        } else {
            while (i < n && !espaco(texto[i])) {
                if (texto[i] == u'\\' && i + 1 < n)
                    ++i;
                valor += texto[i++];
            }
        }
        // A repeated keyword is kept each time, in order; the choice between them is left to
        // valorConexao.
        resultado.append({chave, valor});
    }
    return resultado;
}

QString escreveConexao(const ParametrosConexao& parametros) {
    QStringList partes;
    for (const auto& [chave, valor] : parametros) {
        QString v = valor;
        // Backslashes are doubled before the quotes are escaped; the other way round, the
        // backslash just put before a quote would be doubled as well. The value a'b\c is written
        // 'a\'b\\c'.
        v.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
        partes << QStringLiteral("%1='%2'").arg(chave, v);
    }
    return partes.join(u' ');
}

QString valorConexao(const ParametrosConexao& parametros, const QString& chave) {
    QString valor;
    // libpq takes the last of a repeated keyword.
    for (const auto& [c, v] : parametros)
        if (c == chave)
            valor = v;
    return valor;
}

QSqlDatabase abreConexao(const QString& nome, const QString& texto) {
    // Read before anything is registered with Qt, so a string that leConexao refuses leaves no
    // connection under the name.
    const ParametrosConexao parametros = leConexao(texto);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw ErroBanco(QStringLiteral("O acesso ao servidor PostgreSQL não está instalado "
                                       "(pacote libqt6sql6-psql)."));
    // The driver builds the libpq string itself from these parts and appends
    // the rest as its options, where it turns every ';' into a space.
    ParametrosConexao outros;
    for (const auto& p : parametros) {
        // These five have setters of their own below and must not appear again among the options.
        // They also skip the test for ";", so a password may contain one.
        if (p.first == u"host" || p.first == u"port" || p.first == u"dbname" ||
            p.first == u"user" || p.first == u"password")
            continue;
        if (p.second.contains(u';'))
            throw erroSintaxe(QStringLiteral("o valor de \"%1\" tem \";\", que o acesso do "
                                             "Qt não aceita")
                                  .arg(p.first));
        outros.append(p);
    }
    QSqlDatabase banco = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
    banco.setHostName(valorConexao(parametros, QStringLiteral("host")));
    banco.setDatabaseName(valorConexao(parametros, QStringLiteral("dbname")));
    banco.setUserName(valorConexao(parametros, QStringLiteral("user")));
    banco.setPassword(valorConexao(parametros, QStringLiteral("password")));
    const QString porta = valorConexao(parametros, QStringLiteral("port"));
    // With no port given, the driver's default stands. Otherwise it must be a whole number from 1
    // to 65535: "0", "65536" and "5432x" are refused.
    if (!porta.isEmpty()) {
        bool ok = false;
        const int numero = porta.toInt(&ok);
        if (!ok || numero <= 0 || numero > 65535)
            throw erroSintaxe(QStringLiteral("a porta \"%1\" não é um número de porta").arg(porta));
        banco.setPort(numero);
    }
    // Every value goes quoted, so blanks, quotes and backslashes inside it reach libpq as part of
    // the value.
    banco.setConnectOptions(escreveConexao(outros));
    if (!banco.open()) {
        // The text is copied while the handle still exists. The handle is then emptied before
        // removeDatabase, which expects none in use, and the name is free for another attempt. The
        // cause SemAcesso sets this failure apart from other database errors.
        const QString motivo = banco.lastError().text();
        banco = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome);
        throw ErroBanco(motivoSemConexao(parametros, motivo), ErroBanco::Causa::SemAcesso);
    }
    return banco;
}

} // namespace postgresql
