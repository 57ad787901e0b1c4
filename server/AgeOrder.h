// Keys in the order they were last stored, oldest first: what a bounded table gives up first.
#pragma once

#include <cstddef>
#include <list>
#include <unordered_map>

namespace server {

template <class Key>
class AgeOrder {
public:
    // Makes key the newest, whether it was there or not.
    void touch(const Key& key)
    {
        const auto it = m_at.find(key);
        if (it != m_at.end())
            m_order.splice(m_order.end(), m_order, it->second);
        else
            m_at.emplace(key, m_order.insert(m_order.end(), key));
    }
    void erase(const Key& key)
    {
        const auto it = m_at.find(key);
        if (it == m_at.end())
            return;
        m_order.erase(it->second);
        m_at.erase(it);
    }
    // Only when not empty.
    const Key& oldest() const { return m_order.front(); }
    std::size_t size() const { return m_order.size(); }
    bool empty() const { return m_order.empty(); }
    void clear()
    {
        m_at.clear();
        m_order.clear();
    }

private:
    std::list<Key> m_order;
    std::unordered_map<Key, typename std::list<Key>::iterator> m_at;
};

} // namespace server
