#pragma once
// Reading long JSON texts fast (the saved history: 11 MB at 100,000 entries) with simdjson, under
// the rules of json_text.h: nested deeper than MAX_JSON_DEPTH, or holding a number beyond a double,
// a text is unreadable. A value gives the state's readers the few calls they use of nlohmann's
// values, so the one reading code serves both.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <simdjson.h>

#include "json_text.h"

namespace pendra {

class SimdValue {
public:
    explicit SimdValue(simdjson::dom::element element)
        : m_element(element)
    {
    }

    bool is_object() const { return m_element.is_object(); }
    bool is_array() const { return m_element.is_array(); }
    bool is_string() const { return m_element.is_string(); }
    bool is_number() const { return m_element.is_number(); }
    bool is_boolean() const { return m_element.is_bool(); }
    bool is_null() const { return m_element.is_null(); }

    template <typename T>
    T get() const
    {
        if constexpr (std::is_same_v<T, std::string>) {
            return std::string(std::string_view(m_element.get_string().value_unsafe()));
        } else if constexpr (std::is_same_v<T, bool>) {
            return m_element.get_bool().value_unsafe();
        } else {
            static_assert(std::is_same_v<T, double>);
            switch (m_element.type()) {
            case simdjson::dom::element_type::INT64: return double(m_element.get_int64().value_unsafe());
            case simdjson::dom::element_type::UINT64: return double(m_element.get_uint64().value_unsafe());
            default: return m_element.get_double().value_unsafe();
            }
        }
    }

    // The member of that name, when this is an object that has one.
    std::optional<SimdValue> member(const char* name) const
    {
        simdjson::dom::element found;
        if (!is_object() || m_element.get_object().value_unsafe().at_key(name).get(found))
            return std::nullopt;
        return SimdValue(found);
    }

    bool contains(const char* name) const { return member(name).has_value(); }

    // An array's elements.
    std::size_t size() const { return is_array() ? array().size() : 0; }
    class Iterator {
    public:
        explicit Iterator(simdjson::dom::array::iterator it)
            : m_it(it)
        {
        }
        SimdValue operator*() const { return SimdValue(*m_it); }
        Iterator& operator++()
        {
            ++m_it;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_it != other.m_it; }

    private:
        simdjson::dom::array::iterator m_it;
    };
    // Anything but an array has no elements: its iterators touch no document.
    Iterator begin() const { return is_array() ? Iterator(array().begin()) : Iterator({}); }
    Iterator end() const { return is_array() ? Iterator(array().end()) : Iterator({}); }

    // An object's members, in their order.
    std::vector<std::pair<std::string, SimdValue>> items() const
    {
        std::vector<std::pair<std::string, SimdValue>> list;
        simdjson::dom::object object;
        if (!m_element.get(object))
            for (const simdjson::dom::key_value_pair field : object)
                list.emplace_back(std::string(field.key), SimdValue(field.value));
        return list;
    }

private:
    // The array this is; an empty one when it is none.
    simdjson::dom::array array() const
    {
        simdjson::dom::array list;
        return m_element.get(list) ? simdjson::dom::array() : list;
    }

    simdjson::dom::element m_element;
};

// Parses texts one after another into memory that it keeps, so that a reader of several texts (the
// copies read at start) sets that memory up once: it costs more than the parse of a short text. A
// value read from a text is valid until the next parse.
class SimdParser {
public:
    // The text's root; none when the text is not JSON, or beyond the limits.
    // A text with room for the parser's padding behind it (as a read leaves it) is read where it
    // is; another is copied first.
    std::optional<SimdValue> parse(const std::string& text)
    {
        const char* bytes = text.data();
        if (text.capacity() - text.size() < simdjson::SIMDJSON_PADDING) {
            m_padded.assign(text);
            m_padded.resize(text.size() + simdjson::SIMDJSON_PADDING, '\0');
            bytes = m_padded.data();
        }
        if (m_parser.capacity() < text.size() && m_parser.allocate(text.size(), MAX_JSON_DEPTH))
            return std::nullopt;
        simdjson::dom::element root;
        if (m_parser.parse(bytes, text.size(), false).get(root))
            return std::nullopt;
        return SimdValue(root);
    }

private:
    std::string m_padded;  // a copy of a text without room behind it, and the zeros after it
    simdjson::dom::parser m_parser;
};

}  // namespace pendra
