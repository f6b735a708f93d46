#pragma once
// What the settings window edits: the displays to choose from, the numbers with their limits, the
// switches and choices, the field order of the strip and of the application, and start at login.
// Every change is stored and announced at once.

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <optional>

#include "placement.h"
#include "settings.h"

namespace pendra {

// "Displej 2 · 1920×1080 · hlavní".
QString displayLabel(const placement::Display& display, int position, const QString& primaryName);

// A number typed into a settings field: rounded and held within its limits; `fallback` when the
// text is empty or no number.
double committedNumber(const QString& text, double min, double max, double fallback);

// The field list after moving the entry at `index` by `delta` places (a swap with its neighbour),
// or after switching its visibility.
std::vector<FieldPref> movedField(std::vector<FieldPref> fields, int index, int delta);
std::vector<FieldPref> toggledField(std::vector<FieldPref> fields, int index);

class SettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList displays READ displays NOTIFY displaysChanged)
    Q_PROPERTY(bool automaticDisplay READ automaticDisplay NOTIFY settingsChanged)
    Q_PROPERTY(double idleThresholdMin READ idleThresholdMin NOTIFY settingsChanged)
    Q_PROPERTY(double hotspotShowDelayMs READ hotspotShowDelayMs NOTIFY settingsChanged)
    Q_PROPERTY(double panelHideDelayMs READ panelHideDelayMs NOTIFY settingsChanged)
    Q_PROPERTY(bool hotspotFullWidth READ hotspotFullWidth NOTIFY settingsChanged)
    Q_PROPERTY(QString deepLinkMode READ deepLinkMode NOTIFY settingsChanged)
    Q_PROPERTY(QString theme READ theme NOTIFY settingsChanged)
    Q_PROPERTY(QString stripTimeScope READ stripTimeScope NOTIFY settingsChanged)
    Q_PROPERTY(QVariantList stripFields READ stripFields NOTIFY settingsChanged)
    Q_PROPERTY(QVariantList appFields READ appFields NOTIFY settingsChanged)
    Q_PROPERTY(bool autostart READ autostart NOTIFY autostartChanged)
    Q_PROPERTY(QString autostartError READ autostartError NOTIFY autostartChanged)

public:
    explicit SettingsModel(QObject* parent = nullptr);

    QVariantList displays() const;
    bool automaticDisplay() const { return !current().preferredDisplay; }
    double idleThresholdMin() const { return current().idleThresholdMin; }
    double hotspotShowDelayMs() const { return current().hotspotShowDelayMs; }
    double panelHideDelayMs() const { return current().panelHideDelayMs; }
    bool hotspotFullWidth() const { return current().hotspotFullWidth; }
    QString deepLinkMode() const { return QString::fromStdString(current().deepLinkMode); }
    QString theme() const { return QString::fromStdString(current().theme); }
    QString stripTimeScope() const { return QString::fromStdString(current().stripTimeScope); }
    QVariantList stripFields() const { return fieldList(current().stripFields, false); }
    QVariantList appFields() const { return fieldList(current().appFields, true); }
    bool autostart() const { return m_autostart; }
    QString autostartError() const { return m_autostartError; }

    // An empty name: the primary display, whichever it is.
    Q_INVOKABLE void chooseDisplay(const QString& name);
    Q_INVOKABLE void setAnchor(const QString& name, const QString& anchor);
    Q_INVOKABLE void readDisplays();
    // Re-reads the displays and places the overlays again.
    Q_INVOKABLE void repairPlacement();
    // "idleThresholdMin", "hotspotShowDelayMs" or "panelHideDelayMs", from the field's text.
    Q_INVOKABLE void setNumber(const QString& key, const QString& text);
    // A switch or a choice: "hotspotFullWidth", "deepLinkMode", "theme", "stripTimeScope".
    Q_INVOKABLE void set(const QString& key, const QVariant& value);
    // "stripFields" or "appFields".
    Q_INVOKABLE void moveField(const QString& list, int index, int delta);
    Q_INVOKABLE void toggleField(const QString& list, int index);
    Q_INVOKABLE void setAutostart(bool on);

signals:
    void displaysChanged();
    void settingsChanged();
    void autostartChanged();

private:
    const Settings& current() const;
    static QVariantList fieldList(const std::vector<FieldPref>& fields, bool markFirst);
    void update(const Json& patch);
    void readAutostart();

    std::vector<placement::Display> m_displays;
    QString m_primaryName;
    bool m_autostart = false;
    QString m_autostartError;
};

}  // namespace pendra
