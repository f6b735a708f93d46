#pragma once
// What the settings window edits: the displays to choose from, the numbers with their limits, the
// switches and choices, the field order of the strip and of the application, and start at login.
// Every change is stored and announced at once.

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <functional>
#include <optional>

#include "placement.h"
#include "row_list.h"
#include "view_engine.h"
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

struct ShownDisplay {
    QString name;  // empty when the system gives none
    QString label;
    bool chosen = false;
    QString anchor;  // the edge the strip keeps on it
};

class DisplayRows : public RowList<ShownDisplay> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the settings model holds it")

public:
    enum Role { NameRole = Qt::UserRole + 1, LabelRole, NameTextRole, NamedRole, ChosenRole, AnchorRole };
    Q_ENUM(Role)

    using RowList::RowList;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QVariant value(const ShownDisplay& display, int role) const override;
    QString key(const ShownDisplay& display) const override { return display.name; }
};

struct ShownField {
    QString field;
    QString label;
    bool show = false;
    bool main = false;  // the first shown one, where a list marks it
};

// One of the field lists (the strip's, the application's), moved and switched in place.
class FieldRows : public RowList<ShownField> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the settings model holds it")

public:
    enum Role { LabelRole = Qt::UserRole + 1, ShowRole, MainRole };
    Q_ENUM(Role)

    // `commit` stores the list after a change; `markFirst` marks its first shown field.
    FieldRows(bool markFirst, std::function<void(const std::vector<FieldPref>&)> commit);
    QHash<int, QByteArray> roleNames() const override;

    void setFields(const std::vector<FieldPref>& fields);
    // Swaps the field at `index` with its neighbour `delta` places away.
    Q_INVOKABLE void move(int index, int delta);
    Q_INVOKABLE void toggle(int index);

protected:
    QVariant value(const ShownField& field, int role) const override;
    QString key(const ShownField& field) const override { return field.field; }

private:
    bool m_markFirst;
    std::function<void(const std::vector<FieldPref>&)> m_commit;
    std::vector<FieldPref> m_fields;
};

class SettingsModel : public QObject, public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(pendra::DisplayRows* displays READ displays CONSTANT)
    Q_PROPERTY(bool automaticDisplay READ automaticDisplay NOTIFY settingsChanged)
    Q_PROPERTY(double idleThresholdMin READ idleThresholdMin NOTIFY settingsChanged)
    Q_PROPERTY(double hotspotShowDelayMs READ hotspotShowDelayMs NOTIFY settingsChanged)
    Q_PROPERTY(double panelHideDelayMs READ panelHideDelayMs NOTIFY settingsChanged)
    Q_PROPERTY(bool hotspotFullWidth READ hotspotFullWidth NOTIFY settingsChanged)
    Q_PROPERTY(QString deepLinkMode READ deepLinkMode NOTIFY settingsChanged)
    Q_PROPERTY(QString theme READ theme NOTIFY settingsChanged)
    Q_PROPERTY(QString stripTimeScope READ stripTimeScope NOTIFY settingsChanged)
    Q_PROPERTY(pendra::FieldRows* stripFields READ stripFields CONSTANT)
    Q_PROPERTY(pendra::FieldRows* appFields READ appFields CONSTANT)
    Q_PROPERTY(bool autostart READ autostart NOTIFY autostartChanged)
    Q_PROPERTY(QString autostartError READ autostartError NOTIFY autostartChanged)

public:
    explicit SettingsModel(QObject* parent = nullptr);

    DisplayRows* displays() { return &m_displayRows; }
    bool automaticDisplay() const { return !current().preferredDisplay; }
    double idleThresholdMin() const { return current().idleThresholdMin; }
    double hotspotShowDelayMs() const { return current().hotspotShowDelayMs; }
    double panelHideDelayMs() const { return current().panelHideDelayMs; }
    bool hotspotFullWidth() const { return current().hotspotFullWidth; }
    QString deepLinkMode() const { return QString::fromStdString(current().deepLinkMode); }
    QString theme() const { return QString::fromStdString(current().theme); }
    QString stripTimeScope() const { return QString::fromStdString(current().stripTimeScope); }
    FieldRows* stripFields() { return &m_stripFields; }
    FieldRows* appFields() { return &m_appFields; }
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
    Q_INVOKABLE void setAutostart(bool on);

signals:
    void settingsChanged();
    void autostartChanged();

private:
    void connectParts() override;
    const Settings& current() const;
    void update(const Json& patch);
    void showSettings();
    void showDisplays();
    void readAutostart();

    std::vector<placement::Display> m_displays;
    QString m_primaryName;
    DisplayRows m_displayRows;
    FieldRows m_stripFields;
    FieldRows m_appFields;
    bool m_autostart = false;
    QString m_autostartError;
};

}  // namespace pendra
