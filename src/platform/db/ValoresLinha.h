#pragma once

#include <QByteArray>
#include <QVariant>
#include <QVector>

#include <memory>
#include <vector>

namespace db {

// The values a statement's run read from the engine, row after row, each kept
// as the engine gave it: numbers as they are, text and blobs as bytes in one
// buffer for them all. Rows (ValoresLinha) share it, so reading a page costs
// no allocation per row, and only the rows used are ever converted.
class CelulasLidas {
public:
    void inteiro(qint64 v) { m_celulas.push_back({Tipo::Inteiro, 0, {.inteiro = v}}); }
    void real(double v) { m_celulas.push_back({Tipo::Real, 0, {.real = v}}); }
    void nulo() { m_celulas.push_back({Tipo::Nulo, 0, {}}); }
    // A column the statement does not give.
    void ausente() { m_celulas.push_back({Tipo::Ausente, 0, {}}); }
    // Text as UTF-8 bytes.
    void texto(const char* utf8, qsizetype bytes) { bytesDe(Tipo::Texto, utf8, bytes); }
    void blob(const void* dados, qsizetype bytes) {
        bytesDe(Tipo::Blob, static_cast<const char*>(dados), bytes);
    }

    qsizetype size() const { return qsizetype(m_celulas.size()); }
    // As Qt's driver gives it: qint64, double, QString (NULL: a null one),
    // QByteArray; an invalid value for a column not given.
    QVariant valor(qsizetype i) const;

private:
    enum class Tipo : quint8 { Ausente, Nulo, Inteiro, Real, Texto, Blob };
    struct Celula {
        Tipo tipo;
        quint32 tamanho;
        union {
            qint64 inteiro;
            double real;
            qsizetype inicio;
        };
    };
    void bytesDe(Tipo tipo, const char* dados, qsizetype bytes);

    std::vector<Celula> m_celulas;
    QByteArray m_bytes;
};

// The stored values of one row, one per column of its data set: values given
// one by one, or a row of the cells a statement read (CelulasLidas), converted
// when a value of the row is first asked for.
class ValoresLinha {
public:
    ValoresLinha() = default;
    explicit ValoresLinha(QVector<QVariant> valores) : m_valores(std::move(valores)) {}
    // Cells [primeira, primeira + quantas) of `celulas`.
    ValoresLinha(std::shared_ptr<const CelulasLidas> celulas, qsizetype primeira, qsizetype quantas)
        : m_celulas(std::move(celulas)), m_primeira(primeira), m_quantas(quantas) {}

    qsizetype size() const { return m_celulas ? m_quantas : m_valores.size(); }
    bool isEmpty() const { return size() == 0; }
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

    void reserve(qsizetype n) { m_valores.reserve(n); }
    void push_back(QVariant v) {
        converte();
        m_valores.push_back(std::move(v));
    }

private:
    void converte() const {
        if (m_celulas)
            converteCelulas();
    }
    void converteCelulas() const;

    mutable QVector<QVariant> m_valores;
    // Released once converted: the cells of a page go when its last row has
    // been converted or dropped.
    mutable std::shared_ptr<const CelulasLidas> m_celulas;
    qsizetype m_primeira = 0;
    qsizetype m_quantas = 0;
};

} // namespace db
