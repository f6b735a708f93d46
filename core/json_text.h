#pragma once
// Parsing JSON text that comes from outside the program (storage, files, the network, another
// process). Values nested deeper than MAX_JSON_DEPTH count as unreadable: every real value is far
// shallower, and deeper ones would exhaust the stack of whatever walks them recursively. So do
// numbers too large for a double (1e400): they would not survive being written out again.

#include <cmath>
#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pendra {

inline constexpr std::size_t MAX_JSON_DEPTH = 256;

namespace detail {

template <typename J>
class DepthLimitedSax : public nlohmann::detail::json_sax_dom_parser<J> {
    using Base = nlohmann::detail::json_sax_dom_parser<J>;

public:
    explicit DepthLimitedSax(J& result)
        : Base(result, false)
    {
    }

    bool number_float(typename J::number_float_t value, const typename J::string_t& text)
    {
        return std::isfinite(value) && Base::number_float(value, text);
    }
    bool start_object(std::size_t size) { return enter() && Base::start_object(size); }
    bool start_array(std::size_t size) { return enter() && Base::start_array(size); }
    bool end_object()
    {
        --m_depth;
        return Base::end_object();
    }
    bool end_array()
    {
        --m_depth;
        return Base::end_array();
    }

private:
    bool enter() { return ++m_depth <= MAX_JSON_DEPTH; }
    std::size_t m_depth = 0;
};

}  // namespace detail

// The parsed value, or a discarded value (`is_discarded()`) when the text is not JSON or too deep.
template <typename J>
J parseJsonText(std::string_view text)
{
    J result;
    detail::DepthLimitedSax<J> sax(result);
    if (!J::sax_parse(text, &sax, nlohmann::detail::input_format_t::json, true) || sax.is_errored())
        return J(J::value_t::discarded);
    return result;
}

}  // namespace pendra
