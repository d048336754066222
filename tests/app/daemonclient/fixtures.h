// Reading the shared control-protocol examples and writing dates briefly in tests.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include "core/iso_date.h"
#include "core/json.h"

namespace daemonclient::testing {

// The bytes of tests/fixtures/ipc/<name>, as the daemon's tests read them too.
inline QByteArray ipcFixture(const char* name) {
  QFile file(QStringLiteral(TOLVO_FIXTURES "/ipc/") + QString::fromUtf8(name));
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "no fixture " << name;
    return {};
  }
  return file.readAll();
}

// A date from its internet form, with or without a fraction of a second.
inline QDateTime at(const char* text) {
  const QString s = QString::fromUtf8(text);
  auto d = core::parseInternetDate(s, core::Fraction::None);
  if (!d) d = core::parseInternetDate(s, core::Fraction::Required);
  if (!d) ADD_FAILURE() << "bad date in test: " << text;
  return d.value_or(QDateTime());
}

template <typename T>
QByteArray encoded(const T& value) {
  auto text = core::JSONEncoder::api().encode(value);
  if (!text) {
    ADD_FAILURE() << text.error().text().toStdString();
    return {};
  }
  return *text;
}

}  // namespace daemonclient::testing
