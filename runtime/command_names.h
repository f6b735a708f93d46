#pragma once
// The names of the sign-in's commands: each written here once.

namespace pendra::commands {

inline constexpr const char* OPEN_EXTERNAL = "open_external";
inline constexpr const char* OAUTH_LISTEN = "oauth_listen";
inline constexpr const char* OAUTH_REDIRECT = "oauth_redirect";
inline constexpr const char* OAUTH_CANCEL = "oauth_cancel";
inline constexpr const char* OAUTH_TOKEN_REQUEST = "oauth_token_request";
inline constexpr const char* SECRET_SET = "secret_set";
inline constexpr const char* SECRET_GET = "secret_get";
inline constexpr const char* SECRET_DELETE = "secret_delete";

}  // namespace pendra::commands
