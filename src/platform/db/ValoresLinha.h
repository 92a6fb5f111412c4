#pragma once

#include <QByteArray>
#include <QVariant>
#include <QVector>

namespace db {

// The stored values of one row, one per column of its data set. Text read
// straight from the engine stays in the engine's own bytes (UTF-8) until a
// value of the row is asked for: a page of rows costs a few copies per row,
// and only the rows shown or used are ever converted.
class ValoresLinha {
public:
    ValoresLinha() = default;
    explicit ValoresLinha(QVector<QVariant> valores) : m_valores(std::move(valores)) {}

    qsizetype size() const { return m_valores.size(); }
    bool isEmpty() const { return m_valores.isEmpty(); }
    // The whole row is converted on the first value asked for, so references
    // handed out stay valid.
    const QVariant& operator[](qsizetype i) const {
        converte();
        return m_valores[i];
    }
    // An invalid value when `i` is out of range.
    QVariant value(qsizetype i) const { return i >= 0 && i < size() ? (*this)[i] : QVariant(); }
    QVector<QVariant> toVector() const {
        converte();
        return m_valores;
    }

    void reserve(qsizetype n) {
        m_valores.reserve(n);
        m_pendentes.reserve(n);
    }
    void push_back(QVariant v) { m_valores.push_back(std::move(v)); }
    // Appends a text given as UTF-8 bytes, converted when the row is first read.
    void acrescentaTexto(const char* utf8, qsizetype bytes);

private:
    void converte() const {
        if (!m_pendentes.isEmpty())
            convertePendentes();
    }
    void convertePendentes() const;

    struct Pendente {
        qsizetype coluna;
        qsizetype inicio;
        qsizetype tamanho;
    };
    mutable QVector<QVariant> m_valores;
    mutable QVector<Pendente> m_pendentes;
    mutable QByteArray m_bytes;
};

} // namespace db
