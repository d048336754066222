// The first-run slides of the main window: the page shown, what the bar offers on it, the
// arrow keys by reading direction, and the spoken title of each new slide.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "design/enums.h"
#include "design/tokens.h"
#include "ui/common/view_model.h"

namespace ui {

struct OnboardingPages {
  static constexpr int kCount = 3;

  // "onboarding.slide<n>.title" and ".body", n counting from 1.
  [[nodiscard]] static QString titleKey(int page);
  [[nodiscard]] static QString bodyKey(int page);
  // Skip on every slide but the last; Back on every slide but the first.
  [[nodiscard]] static bool showsSkip(int page) { return page < kCount - 1; }
  [[nodiscard]] static bool showsBack(int page) { return page > 0; }
  // Next, or get started on the last slide.
  [[nodiscard]] static QString primaryKey(int page);
  [[nodiscard]] static bool valid(int page) { return page >= 0 && page < kCount; }
  // The arrow keys page the other way round where the text runs right to left.
  [[nodiscard]] static QString backArrow(const QString& lang);
  [[nodiscard]] static QString forwardArrow(const QString& lang);
  [[nodiscard]] static const design::AnimationPreset& turnAnimation(bool reduceMotion);
  [[nodiscard]] static double dotWidth(bool current) { return current ? 22 : 8; }
  [[nodiscard]] static double dotRadius(design::AppStyle look) {
    return look == design::AppStyle::signal ? 2 : 4;
  }
};

// One showing of the slides: it starts on the first page and ends when the model is
// told the user is onboarded. Every page change goes through turn().
class MacOnboardingPager : public ViewModel {
  Q_OBJECT
  // The window the slides are shown in; announcements go there.
  Q_PROPERTY(QObject* window READ window WRITE setWindow NOTIFY windowChanged)
  Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
  Q_PROPERTY(design::AnimationPreset turnAnimation READ turnAnimation NOTIFY reduceMotionChanged)
  Q_PROPERTY(int page READ page NOTIFY pageChanged)
  Q_PROPERTY(int count READ count CONSTANT)
  Q_PROPERTY(QString titleKey READ titleKey NOTIFY pageChanged)
  Q_PROPERTY(QString bodyKey READ bodyKey NOTIFY pageChanged)
  Q_PROPERTY(QString primaryKey READ primaryKey NOTIFY pageChanged)
  Q_PROPERTY(bool showsSkip READ showsSkip NOTIFY pageChanged)
  Q_PROPERTY(bool showsBack READ showsBack NOTIFY pageChanged)
  // Key sequences ("Left", "Right") of the two arrow shortcuts.
  Q_PROPERTY(QString backArrow READ backArrow NOTIFY arrowsChanged)
  Q_PROPERTY(QString forwardArrow READ forwardArrow NOTIFY arrowsChanged)

 public:
  explicit MacOnboardingPager(QObject* parent = nullptr);

  [[nodiscard]] QObject* window() const { return window_.data(); }
  void setWindow(QObject* window);
  [[nodiscard]] bool reduceMotion() const { return reduceMotion_; }
  void setReduceMotion(bool reduce);
  [[nodiscard]] const design::AnimationPreset& turnAnimation() const {
    return OnboardingPages::turnAnimation(reduceMotion_);
  }

  [[nodiscard]] int page() const { return page_; }
  [[nodiscard]] static int count() { return OnboardingPages::kCount; }
  [[nodiscard]] QString titleKey() const { return OnboardingPages::titleKey(page_); }
  [[nodiscard]] QString bodyKey() const { return OnboardingPages::bodyKey(page_); }
  [[nodiscard]] QString primaryKey() const { return OnboardingPages::primaryKey(page_); }
  [[nodiscard]] bool showsSkip() const { return OnboardingPages::showsSkip(page_); }
  [[nodiscard]] bool showsBack() const { return OnboardingPages::showsBack(page_); }
  [[nodiscard]] QString backArrow() const;
  [[nodiscard]] QString forwardArrow() const;

  // Moves to `target` and speaks its title; a page out of range or the current one
  // changes nothing and says nothing. True when the page changed.
  Q_INVOKABLE bool turn(int target);
  // Next, and Return: the following slide, or on the last one the end of the slides.
  Q_INVOKABLE void advance();
  Q_INVOKABLE void back() { turn(page_ - 1); }
  Q_INVOKABLE void skip() { finish(); }
  // The arrow keys only move between slides; they never end them.
  Q_INVOKABLE void arrowBack() { turn(page_ - 1); }
  Q_INVOKABLE void arrowForward() { turn(page_ + 1); }
  Q_INVOKABLE [[nodiscard]] static QString slideTitleKey(int page) {
    return OnboardingPages::titleKey(page);
  }
  Q_INVOKABLE [[nodiscard]] static QString slideBodyKey(int page) {
    return OnboardingPages::bodyKey(page);
  }
  // The spoken name of page dot `index`: "Page 2 of 3".
  Q_INVOKABLE [[nodiscard]] static QString dotName(int index);
  Q_INVOKABLE [[nodiscard]] static double dotWidth(bool current) {
    return OnboardingPages::dotWidth(current);
  }
  Q_INVOKABLE [[nodiscard]] static double dotRadius(design::AppStyle look) {
    return OnboardingPages::dotRadius(look);
  }

 Q_SIGNALS:
  void windowChanged();
  void reduceMotionChanged();
  void pageChanged();
  void arrowsChanged();

 private:
  void finish();

  QPointer<QObject> window_;
  bool reduceMotion_ = false;
  int page_ = 0;
};

}  // namespace ui
