#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The per-user settings: application "Fmx", section "Russian", one text value per key,
// kept in $XDG_CONFIG_HOME/Fmx.ini (else ~/.config/Fmx.ini). Every write reaches the file
// at once; Qt writes it through a temporary file, so it is never left half written.
class SettingsStore {
  public:
    SettingsStore();  // the user's file
    explicit SettingsStore(const QString& iniPath);

    QString Read(const QString& key, const QString& defaultValue) const;
    void Write(const QString& key, const QString& value);
    // Several keys in the order given, reaching the file in one write.
    void WriteAll(const QList<QPair<QString, QString>>& entries);
    const QString& Path() const { return path_; }

    static QString DefaultPath();

  private:
    QString path_;
};
