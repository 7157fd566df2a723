/*
 * Caches the values the views draw and hands them out as read-only Qt properties. Apart from the
 * scale options, which are static and constant, the getters just return stored members, so reading
 * a property recomputes nothing. New values come in through refresh(). Properties are grouped by
 * notify signal: when one fires, bindings on the properties of its group read again.
 */
#pragma once
// The front panel's derived values, ready to draw: LCD texts and lit state,
// status LEDs, the export center's keys, the drive readout, the RESCUE page's
// counters, meter and status line, the source keys and the prompt's keys. It
// reads the controller and announces a value only when it really changed, so
// the views keep their items (and focus) across unrelated updates.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <string>

namespace halvorn {

// A forward declaration is enough because only a reference is stored here; including the
// controller's header could close a cycle, since the controller creates a FrontPanel.
class MainWindowController;

class FrontPanel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString lcdTitle READ lcdTitle NOTIFY lcdChanged)
    Q_PROPERTY(QString lcdMessage READ lcdMessage NOTIFY lcdChanged)
    Q_PROPERTY(QString lcdLeft READ lcdLeft NOTIFY lcdChanged)
    Q_PROPERTY(QString lcdRight READ lcdRight NOTIFY lcdChanged)
    Q_PROPERTY(bool lcdLit READ lcdLit NOTIFY lcdChanged)
    Q_PROPERTY(int lcdDrawSerial READ lcdDrawSerial NOTIFY lcdChanged)
    Q_PROPERTY(QString welcomeText READ welcomeText NOTIFY lcdChanged)
    Q_PROPERTY(QVariantList statusLeds READ statusLeds NOTIFY statusLedsChanged)
    Q_PROPERTY(QVariantList exportActions READ exportActions NOTIFY exportActionsChanged)
    Q_PROPERTY(QVariantList sourceInputs READ sourceInputs NOTIFY sourceInputsChanged)
    Q_PROPERTY(QVariantList driveRows READ driveRows NOTIFY driveRowsChanged)
    Q_PROPERTY(QVariantList counters READ counters NOTIFY countersChanged)
    Q_PROPERTY(int meterLit READ meterLit NOTIFY meterChanged)
    Q_PROPERTY(QString meterText READ meterText NOTIFY meterChanged)
    Q_PROPERTY(QString meterAccessibleName READ meterAccessibleName NOTIFY meterChanged)
    Q_PROPERTY(QString progressStatus READ progressStatus NOTIFY progressStatusChanged)
    Q_PROPERTY(QString destValue READ destValue NOTIFY outputRowChanged)
    Q_PROPERTY(QString packageValue READ packageValue NOTIFY outputRowChanged)
    Q_PROPERTY(bool promptUseLastEnabled READ promptUseLastEnabled NOTIFY promptChanged)
    Q_PROPERTY(QVariantList scaleOptions READ scaleOptions CONSTANT)

public:
    // Keeps a reference and takes no Qt parent, so the creator owns the panel and the controller
    // must outlive it. The controller builds it as the last step of its own constructor, when its
    // parts already exist.
    explicit FrontPanel(MainWindowController& controller);

    [[nodiscard]] QString lcdTitle() const { return lcdTitle_; }
    [[nodiscard]] QString lcdMessage() const { return lcdMessage_; }
    [[nodiscard]] QString lcdLeft() const { return lcdLeft_; }
    [[nodiscard]] QString lcdRight() const { return lcdRight_; }
    [[nodiscard]] bool lcdLit() const { return lcdLit_; }
    [[nodiscard]] int lcdDrawSerial() const { return lcdDrawSerial_; }
    [[nodiscard]] QString welcomeText() const { return welcomeText_; }
    [[nodiscard]] QVariantList statusLeds() const { return statusLeds_; }
    [[nodiscard]] QVariantList exportActions() const { return exportActions_; }
    [[nodiscard]] QVariantList sourceInputs() const { return sourceInputs_; }
    [[nodiscard]] QVariantList driveRows() const { return driveRows_; }
    [[nodiscard]] QVariantList counters() const { return counters_; }
    [[nodiscard]] int meterLit() const { return meterLit_; }
    [[nodiscard]] QString meterText() const { return meterText_; }
    [[nodiscard]] QString meterAccessibleName() const { return meterAccessibleName_; }
    [[nodiscard]] QString progressStatus() const { return progressStatus_; }
    [[nodiscard]] QString destValue() const { return destValue_; }
    [[nodiscard]] QString packageValue() const { return packageValue_; }
    [[nodiscard]] bool promptUseLastEnabled() const { return promptUseLastEnabled_; }
    // Declared CONSTANT, so it has no signal and bindings do not read it again; the list must stay
    // the same while the object lives.
    [[nodiscard]] static QVariantList scaleOptions();

    // Recomputes every value from the controller.
    void refresh();

signals:
    // Seven properties share this signal. The new values must be stored before it is emitted: a
    // directly connected view reads the members while the signal is still running.
    void lcdChanged();
    void statusLedsChanged();
    void exportActionsChanged();
    void sourceInputsChanged();
    void driveRowsChanged();
    void countersChanged();
    void meterChanged();
    void progressStatusChanged();
    void outputRowChanged();
    void promptChanged();

private:
    void refreshLcd();
    void refreshLists();
    void refreshProgress();

    MainWindowController& controller_;
    QString lcdTitle_, lcdMessage_, lcdLeft_, lcdRight_, welcomeText_;
    bool lcdLit_ = false;
    int lcdDrawSerial_ = 0;
    // Not exposed to the views. Its type matches the key that lcdMessageSource() returns, which
    // can call for a new draw even when the text is equal.
    std::string lcdMessageSource_;
    // A view takes a QVariantList as one value, so a change to a single entry replaces the whole
    // list and its items are built again.
    QVariantList statusLeds_, exportActions_, sourceInputs_, driveRows_, counters_;
    int meterLit_ = 0;
    QString meterText_, meterAccessibleName_, progressStatus_, destValue_, packageValue_;
    bool promptUseLastEnabled_ = false;
};

}  // namespace halvorn
