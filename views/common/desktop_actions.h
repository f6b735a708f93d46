#pragma once
// The desktop as the views use it, handed to QML as the singleton Desktop: the clipboard, a request
// in the work-log application, the link scheme, the log, a sign-in in the browser, quitting.

#include <QJSValue>
#include <QObject>
#include <QQmlEngine>

#include "view_parts.h"

namespace pendra {

class DesktopActions : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Desktop)
    QML_SINGLETON

public:
    DesktopActions(const ViewParts& parts, QObject* parent);
    static DesktopActions* create(QQmlEngine* engine, QJSEngine*);

    // The request in the work-log application.
    Q_INVOKABLE void openRequest(const QString& tno);
    Q_INVOKABLE void quit();
    // These call `answered` with whether they succeeded and the answer or the failure's text.
    Q_INVOKABLE void registerUrlScheme(const QJSValue& answered);
    Q_INVOKABLE void openLog(const QJSValue& answered);
    // The ticket number, a colon, an empty line and the request's web address.
    Q_INVOKABLE QString requestLinkText(const QString& tno) const;
    // Puts the text on the system clipboard; false when there is none to take it.
    Q_INVOKABLE bool copyText(const QString& text) const;
    // The text on the system clipboard; empty when there is none.
    Q_INVOKABLE QString clipboardText() const;
    // Abandons a sign-in in progress in the browser (the add window closing).
    Q_INVOKABLE void cancelSignIn() const;

private:
    const ViewParts& m_parts;
};

}  // namespace pendra
