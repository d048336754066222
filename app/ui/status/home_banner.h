// The home screen's one notice as the problem banner draws it: the compact or full form,
// and the notice's texts and actions for the view.
#pragma once

#include <optional>

#include <QObject>
#include <QString>

#include "design/enums.h"
#include "model/home_model.h"
#include "ui/common/view_model.h"
#include "ui/status/home_problem.h"

namespace ui {

// How the banner lays out a notice.
struct BannerForm {
  Q_GADGET
  Q_PROPERTY(bool compact MEMBER compact CONSTANT)
  Q_PROPERTY(bool body MEMBER body CONSTANT)
  Q_PROPERTY(double padding MEMBER padding CONSTANT)
  Q_PROPERTY(double actionIndent MEMBER actionIndent CONSTANT)

 public:
  bool compact = false;      // the one-row form
  bool body = false;         // the body text is shown
  double padding = 16;       // on all four sides
  double actionIndent = 48;  // the action row's leading padding, under the title

  bool operator==(const BannerForm&) const = default;
};

// The compact row only when asked and the text is not at an accessibility size; asked
// for compact at such a size, the full card without its body in the compact padding.
BannerForm bannerForm(bool compactAsked, bool hasBody, design::TypeSize size);

// A notice for the banner view: its kind, symbol, texts and the three actions.
// `source` picks what it follows when it has a model: the home screen's one slot, the
// server-type notice alone, the menu-bar panel's (the home state's problem, else the
// server-type notice), or nothing (a notice set from C++).
class HomeNoticeCard : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(Source source READ source WRITE setSource NOTIFY sourceChanged)
  Q_PROPERTY(bool present READ present NOTIFY noticeChanged)
  Q_PROPERTY(design::BannerKind kind READ kind NOTIFY noticeChanged)
  Q_PROPERTY(QString icon READ icon NOTIFY noticeChanged)
  Q_PROPERTY(QString title READ title NOTIFY noticeChanged)
  Q_PROPERTY(QString body READ body NOTIFY noticeChanged)
  Q_PROPERTY(bool hasBody READ hasBody NOTIFY noticeChanged)
  Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY noticeChanged)
  Q_PROPERTY(bool hasPrimary READ hasPrimary NOTIFY noticeChanged)
  Q_PROPERTY(QString secondaryLabel READ secondaryLabel NOTIFY noticeChanged)
  Q_PROPERTY(bool hasSecondary READ hasSecondary NOTIFY noticeChanged)
  Q_PROPERTY(QString closeLabel READ closeLabel NOTIFY noticeChanged)
  Q_PROPERTY(bool hasClose READ hasClose NOTIFY noticeChanged)
  // The last action run asked the banner to leave with the fast animation.
  Q_PROPERTY(bool leavesFast READ leavesFast NOTIFY leavesFastChanged)

 public:
  enum class Source { slot, server, panel, none };
  Q_ENUM(Source)
  enum class Action { primary, secondary, close };
  Q_ENUM(Action)

  explicit HomeNoticeCard(QObject* parent = nullptr);

  // A home model that is not the application's (a fixture's), in place of the application
  // model; it must outlive the card or be replaced first. Nothing watches it: refresh()
  // reads it again.
  void setHomeModel(model::HomeModel* home);
  [[nodiscard]] Source source() const { return source_; }
  void setSource(Source source);

  // The notice shown; none hides the banner. A model's next change replaces it unless
  // the source is `none`.
  void setProblem(std::optional<HomeProblem> problem);
  [[nodiscard]] const std::optional<HomeProblem>& problem() const { return problem_; }

  [[nodiscard]] bool present() const { return problem_.has_value(); }
  // What the banner draws: the notice, or after it went the last one, so that a banner
  // that leaves keeps its content until it has faded out. Only a present notice runs
  // actions.
  [[nodiscard]] design::BannerKind kind() const;
  [[nodiscard]] QString icon() const;
  [[nodiscard]] QString title() const;
  [[nodiscard]] QString body() const;
  [[nodiscard]] bool hasBody() const { return shown_ && shown_->body.has_value(); }
  [[nodiscard]] QString primaryLabel() const;
  [[nodiscard]] bool hasPrimary() const { return shown_ && shown_->primary.has_value(); }
  [[nodiscard]] QString secondaryLabel() const;
  [[nodiscard]] bool hasSecondary() const { return shown_ && shown_->secondary.has_value(); }
  [[nodiscard]] QString closeLabel() const;
  [[nodiscard]] bool hasClose() const { return shown_ && shown_->close.has_value(); }
  [[nodiscard]] bool leavesFast() const { return leavesFast_; }

  // Runs the action on a tap; an absent action does nothing.
  Q_INVOKABLE void run(ui::HomeNoticeCard::Action action);
  // The form for the view.
  Q_INVOKABLE [[nodiscard]] ui::BannerForm form(bool compactAsked, design::TypeSize size) const;

 Q_SIGNALS:
  void sourceChanged();
  void noticeChanged();
  void leavesFastChanged();

 protected:
  // Builds the notice again from the model.
  void update() override;

 private:
  [[nodiscard]] const std::optional<HomeAction>& action(Action which) const;
  void take(std::optional<HomeProblem> problem);

  model::HomeModel* home_ = nullptr;
  Source source_ = Source::slot;
  std::optional<HomeProblem> problem_;
  std::optional<HomeProblem> shown_;  // the last notice present
  bool leavesFast_ = false;
};

}  // namespace ui
