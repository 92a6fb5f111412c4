#pragma once

#include <QHash>
#include <QString>

#include <map>
#include <memory>

namespace db {

// Statements kept prepared on each connection, by their text, so a statement
// run again (a search's every keystroke) is not prepared again. `Item` has a
// `bool emUso`, set while its rows are being read.
template <class Item> class ComandosGuardados {
public:
    // The statement kept for `texto` on `conexao`, made by `cria()` (a
    // shared_ptr<Item>) when none is kept; null when the one kept is being
    // read further up, which the caller then runs on its own.
    template <class Cria>
    std::shared_ptr<Item> pega(const QString& conexao, const QString& texto, Cria&& cria) {
        auto& daConexao = m_porConexao[conexao];
        if (std::shared_ptr<Item> item = daConexao.value(texto))
            return item->emUso ? nullptr : item;
        if (daConexao.size() >= kMaximo)
            daConexao.removeIf([](const auto& it) { return !it.value()->emUso; });
        std::shared_ptr<Item> item = cria();
        daConexao.insert(texto, item);
        return item;
    }
    // Before the connection closes, and when its schema changes.
    void esquece(const QString& conexao) { m_porConexao.erase(conexao); }

private:
    // Enough for the search's statements of a few patterns; texts that differ
    // by their values (key lists, limits) would otherwise grow it without end.
    static constexpr int kMaximo = 64;
    std::map<QString, QHash<QString, std::shared_ptr<Item>>> m_porConexao;
};

// Marks a kept statement in use for a scope, and at its end, however the
// reading ends, runs `termina` and frees it: a statement left mid-way would
// hold the file's read lock.
template <class Item, class Termina> class EmUso {
public:
    EmUso(Item& item, Termina termina) : m_item(item), m_termina(std::move(termina)) {
        m_item.emUso = true;
    }
    ~EmUso() {
        m_termina(m_item);
        m_item.emUso = false;
    }
    EmUso(const EmUso&) = delete;
    EmUso& operator=(const EmUso&) = delete;

private:
    Item& m_item;
    Termina m_termina;
};

} // namespace db
