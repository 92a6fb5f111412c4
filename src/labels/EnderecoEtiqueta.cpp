/*
 * Works out the address lines printed on a client label. The lookup prefers the address columns of
 * the client's own row; only when all of these are blank does it read the stored addresses, once,
 * into a map keyed by client code. Later labels are answered from that map until it is told to
 * forget, after which the next lookup that needs it reads the table again.
 */
#include "labels/EnderecoEtiqueta.h"

#include "db/Query.h"

namespace {

// Eight digits gain a hyphen, so "12345678" gives "12345-678"; text of another length, or with a
// non-digit, comes back only trimmed.
QString cepFormatado(const QString& cep) {
    const QString c = cep.trimmed();
    bool digitos = c.size() == 8;
    for (QChar ch : c)
        digitos = digitos && ch.isDigit();
    return digitos ? c.left(5) + QLatin1Char('-') + c.mid(5) : c;
}

} // namespace

void EnderecosEtiquetas::esquece() {
    m_carregado = false;
    m_primeiros.clear();
}

// One pass over the stored addresses, however many labels ask.
void EnderecosEtiquetas::carrega() {
    m_carregado = true;
    db::Query q;
    q.setSql({QStringLiteral("SELECT * FROM CadClientesEnd")});
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const int cliente = q.fieldByName(QStringLiteral("CodCliente")).asInteger();
        // Keeps the first row met for each client; later ones are skipped.
        if (m_primeiros.contains(cliente))
            continue;
        auto campo = [&q](const char* nome) {
            return q.fieldByName(QLatin1String(nome)).asString().trimmed();
        };
        QString rua = campo("Endereco");
        if (!campo("Numero").isEmpty())
            rua += QStringLiteral(", ") + campo("Numero");
        if (!campo("Complemento").isEmpty())
            rua += QStringLiteral(" - ") + campo("Complemento");
        m_primeiros.insert(cliente, {rua, campo("Bairro"), campo("Cidade"), campo("UF"),
                                     cepFormatado(campo("Cep"))});
    }
    q.close();
}

EnderecoEtiqueta EnderecosEtiquetas::para(db::DataSet& cliente) {
    auto campo = [&cliente](const char* nome) {
        return cliente.fieldByName(QLatin1String(nome)).asString();
    };
    EnderecoEtiqueta proprio{campo("Endereco"), campo("Bairro"), campo("Cidade"), campo("Estado"),
                             campo("Cep")};
    for (const QString* s :
         {&proprio.endereco, &proprio.bairro, &proprio.cidade, &proprio.estado, &proprio.cep})
        if (!s->trimmed().isEmpty())
            return proprio;
    if (!m_carregado)
        carrega();
    // A client with no stored address gets its own blank columns back.
    return m_primeiros.value(cliente.fieldByName(QStringLiteral("CodCliente")).asInteger(),
                             proprio);
}
