#pragma once
// The names of the native commands: each written here once. The window commands are made from
// the table of windows (show_<label>, hide_<label>).

#include <QString>

#include "window_id.h"

namespace pendra::commands {

inline constexpr const char* MONITOR_WORK_AREA = "monitor_work_area";
inline constexpr const char* PRIMARY_WORK_AREA = "primary_work_area";
inline constexpr const char* OPEN_REQUEST = "open_request";
inline constexpr const char* OPEN_EXTERNAL = "open_external";
inline constexpr const char* OPEN_LOG = "open_log";
inline constexpr const char* QUIT_APP = "quit_app";
inline constexpr const char* SHOW_ERROR_DIALOG = "show_error_dialog";
inline constexpr const char* REGISTER_URL_SCHEME = "register_url_scheme";
inline constexpr const char* IS_URL_SCHEME_REGISTERED = "is_url_scheme_registered";
inline constexpr const char* AUTOSTART_IS_ENABLED = "autostart_is_enabled";
inline constexpr const char* AUTOSTART_ENABLE = "autostart_enable";
inline constexpr const char* AUTOSTART_DISABLE = "autostart_disable";
inline constexpr const char* STATE_FILE_READ = "state_file_read";
inline constexpr const char* STATE_FILE_WRITE = "state_file_write";
inline constexpr const char* OAUTH_LISTEN = "oauth_listen";
inline constexpr const char* OAUTH_REDIRECT = "oauth_redirect";
inline constexpr const char* OAUTH_CANCEL = "oauth_cancel";
inline constexpr const char* OAUTH_TOKEN_REQUEST = "oauth_token_request";
inline constexpr const char* SECRET_SET = "secret_set";
inline constexpr const char* SECRET_GET = "secret_get";
inline constexpr const char* SECRET_DELETE = "secret_delete";

inline QString show(WindowId id)
{
    return "show_" + windowLabel(id);
}

inline QString hide(WindowId id)
{
    return "hide_" + windowLabel(id);
}

}  // namespace pendra::commands
