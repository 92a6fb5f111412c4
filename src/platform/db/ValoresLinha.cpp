#include "db/ValoresLinha.h"

namespace db {

void ValoresLinha::acrescentaTexto(const char* utf8, qsizetype bytes) {
    if (m_bytes.isNull())
        m_bytes.reserve(256); // most rows' texts fit: one allocation for all of them
    m_pendentes.push_back({m_valores.size(), m_bytes.size(), bytes});
    m_bytes.append(utf8, bytes);
    m_valores.push_back(QVariant());
}

void ValoresLinha::convertePendentes() const {
    for (const Pendente& p : std::as_const(m_pendentes)) {
        // An empty text is not NULL: never a null string.
        m_valores[p.coluna] = p.tamanho == 0
                                  ? QString(QLatin1String(""))
                                  : QString::fromUtf8(m_bytes.constData() + p.inicio, p.tamanho);
    }
    m_pendentes = {};
    m_bytes = {};
}

} // namespace db
