#include "db/ValoresLinha.h"

namespace db {

void CelulasLidas::bytesDe(Tipo tipo, const char* dados, qsizetype bytes) {
    if (m_bytes.isNull())
        m_bytes.reserve(16 * 1024); // a page's texts mostly fit: few reallocations
    Celula c{tipo, quint32(bytes), {}};
    c.inicio = m_bytes.size();
    m_bytes.append(dados, bytes);
    m_celulas.push_back(c);
}

QVariant CelulasLidas::valor(qsizetype i) const {
    const Celula& c = m_celulas[size_t(i)];
    switch (c.tipo) {
    case Tipo::Ausente:
        return QVariant();
    case Tipo::Nulo:
        return QVariant(QMetaType::fromType<QString>());
    case Tipo::Inteiro:
        return QVariant(c.inteiro);
    case Tipo::Real:
        return QVariant(c.real);
    case Tipo::Texto:
        // An empty text is not NULL: never a null string.
        return c.tamanho == 0 ? QString(QLatin1String(""))
                              : QString::fromUtf8(m_bytes.constData() + c.inicio, c.tamanho);
    case Tipo::Blob:
        // Empty, the engine gives no pointer: a null array, as Qt's driver has it.
        return c.tamanho == 0 ? QByteArray()
                              : QByteArray(m_bytes.constData() + c.inicio, c.tamanho);
    }
    return QVariant();
}

void ValoresLinha::converteCelulas() const {
    QVector<QVariant> valores;
    valores.reserve(m_quantas);
    for (qsizetype i = 0; i < m_quantas; ++i)
        valores.push_back(m_celulas->valor(m_primeira + i));
    m_valores = std::move(valores);
    m_celulas.reset();
}

} // namespace db
