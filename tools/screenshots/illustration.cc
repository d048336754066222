// Fixture states of the update illustrations: the seven-segment figures on their own, the
// instrument card and strip at the moments of their story, and the mast tile.
#include <QQmlEngine>

#include "illustration/hero_canvas.h"
#include "illustration/seven_seg.h"
#include "screenshots/registry.h"

namespace screenshots {

using namespace Qt::StringLiterals;

namespace {

// A pair of versions as seven-segment figures at a fixed progress, magnified: the readout's
// drawing without the timeline that drives it in the illustrations.
class SevenSegFigure : public illustration::HeroCanvas {
  Q_OBJECT
  Q_PROPERTY(double progress MEMBER progress_ NOTIFY figureChanged)
  Q_PROPERTY(double magnify MEMBER magnify_ NOTIFY figureChanged)

 public:
  explicit SevenSegFigure(QQuickItem* parent = nullptr) : HeroCanvas(parent) {
    connect(this, &HeroCanvas::sceneChanged, this, &SevenSegFigure::relayout);
    connect(this, &SevenSegFigure::figureChanged, this, &SevenSegFigure::relayout);
    relayout();
  }

 Q_SIGNALS:
  void figureChanged();

 private:
  void relayout() {
    const double w = std::max(illustration::SevenSeg::width(
                                  illustration::SevenSeg::cellCount({oldVersion(), newVersion()})),
                              0.0);
    // Room on either side for a version drawn as text, which may be wider than its cells.
    const QSizeF size((w + 20) * magnify_, illustration::SevenSeg::kHeight * magnify_);
    setDrawing(size,
               [p = progress_, k = magnify_](QPainter& painter, const illustration::Scene& scene) {
                 painter.scale(k, k);
                 painter.translate(10, 0);
                 illustration::SevenSeg::draw(painter, scene.versions, p, scene);
               });
  }

  double progress_ = 0;
  double magnify_ = 1;
};

State at(const QString& view, const QString& name, const QString& qml, double seconds,
         int width = 380) {
  State s{view, name, qml};
  s.width = width;
  s.seconds = seconds;
  return s;
}

QString hero(const QString& extra) {
  return uR"(HeroI { width: parent.width; oldVersion: "2.4"; newVersion: "2.10"; updateStart: new Date(); %1 })"_s
      .arg(extra);
}

}  // namespace

// home.cc
void registerHomeSamples();
void registerSignInSamples();
void registerAccountSamples();
// home_looks.cc
void registerHomeLookSamples();
void registerPlanSamples();

void registerSampleTypes() {
  qmlRegisterType<SevenSegFigure>("Tolvo.Screenshots", 1, 0, "SevenSegFigure");
  registerHomeSamples();
  registerSignInSamples();
  registerAccountSamples();
  registerHomeLookSamples();
  registerPlanSamples();
}

void addIllustrationStates(Registry& r) {
  const QString figure =
      uR"(SevenSegFigure { oldVersion: "%1"; newVersion: "%2"; progress: 0.5; magnify: 3 })"_s;
  r.add(at(u"SevenSeg"_s, u"segments.half"_s, figure.arg(u"2.4"_s, u"2.10"_s), 1));
  r.add(at(u"SevenSeg"_s, u"text.half"_s, figure.arg(u"2.4"_s, u"2.5-beta"_s), 1));

  // The card's story: the start, mid-switch, the end, and a screen where the new version is
  // already here.
  r.add(at(u"HeroI"_s, u"card.start"_s, hero({}), 0));
  r.add(at(u"HeroI"_s, u"card.switching"_s, hero({}), 2.9));
  r.add(at(u"HeroI"_s, u"card.end"_s, hero({}), 3.4));
  r.add(at(u"HeroI"_s, u"card.arrived"_s, hero(u"updateArrived: true"_s), 1));
  r.add(at(
      u"HeroI"_s, u"card.sameVersions"_s,
      uR"(HeroI { width: parent.width; oldVersion: "2.10"; newVersion: "2.10"; updateStart: new Date(); updateArrived: true })"_s,
      1));
  r.add(at(
      u"HeroI"_s, u"card.textVersions"_s,
      uR"(HeroI { width: parent.width; oldVersion: "2.4"; newVersion: "2.5-beta"; updateStart: new Date() })"_s,
      2.88));
  r.add(at(u"HeroI"_s, u"strip.start"_s, hero(u"small: true"_s), 0.5));
  r.add(at(u"HeroI"_s, u"strip.middle"_s, hero(u"small: true"_s), 2.4));
  r.add(at(u"HeroI"_s, u"strip.arrived"_s, hero(u"small: true; updateArrived: true"_s), 1));
  for (const bool small : {false, true}) {
    State still = at(u"HeroI"_s, small ? u"strip.reduceMotion"_s : u"card.reduceMotion"_s,
                     hero(small ? u"small: true"_s : QString()), 0);
    still.reduceMotion = true;
    r.add(still);
  }

  // Note marks of five rows, the first starting at 0.5 s (ticks) or 3.5 s (squares), shown
  // while the later rows are still on their way.
  const QString ticks =
      uR"(Row { spacing: 8; Repeater { model: 5; TickMark { i: index; delay: 0.5 + 0.08 * index; updateStart: new Date() } } })"_s;
  r.add(at(u"TickMark"_s, u"growing"_s, ticks, 0.75, 180));
  r.add(at(u"TickMark"_s, u"grown"_s, ticks, 2, 180));
  const QString squares =
      uR"(Row { spacing: 8; Repeater { model: 5; BitMark { delay: 3.5 + 0.15 * index; still: %1; updateStart: new Date() } } })"_s;
  r.add(at(u"BitMark"_s, u"filling"_s, squares.arg(u"false"_s), 3.8, 180));
  r.add(at(u"BitMark"_s, u"still"_s, squares.arg(u"true"_s), 0, 180));
  r.add(at(u"TileRow"_s, u"texts"_s,
           uR"(TileRow { width: parent.width; updateStart: new Date()
    UText { width: parent.width; horizontalAlignment: Text.AlignLeft; text: "\u2066" + "2.10" + "\u2069"; base: 15; weight: Font.DemiBold; mono: true; color: P.text }
    UText { width: parent.width; text: L.t("common.continue"); base: 13; color: P.textSecondary } })"_s,
           4));

  // Release notes: the marks start at 0.5 s (ticks) or 3.5 s (squares), the rows rise from
  // 0.2 s every 0.1 s.
  const QString five =
      u"[\"Faster connections on busy networks\", \"The kill switch holds while the network changes, even when the computer wakes from sleep\", \"Fewer prompts\", \"Clearer errors\", \"Smaller download\"]"_s;
  const QString notes =
      uR"(UpdateNotes { width: parent.width; design: "%1"; notes: %2; heading: %3; rows: [0.2, 0.1]; headDelay: 0.1; dur: 0.4; mark: %4; updateStart: new Date() })"_s;
  for (const QString& design : {u"H"_s, u"I"_s}) {
    const QString mark = design == u"H"_s ? u"0.5"_s : u"3.5"_s;
    r.add(at(u"UpdateNotes"_s, design + u".one"_s,
             notes.arg(design, u"[\"Faster connections on busy networks\"]"_s, u"true"_s, mark),
             5));
    r.add(at(u"UpdateNotes"_s, design + u".five"_s, notes.arg(design, five, u"true"_s, mark),
             design == u"H"_s ? 0.7 : 3.8));
    r.add(at(u"UpdateNotes"_s, design + u".noHeading"_s, notes.arg(design, five, u"false"_s, mark),
             0.3));
    State still = at(u"UpdateNotes"_s, design + u".reduceMotion"_s,
                     notes.arg(design, five, u"true"_s, mark), 0);
    still.reduceMotion = true;
    r.add(still);
    r.add(at(
        u"Deadline"_s, design,
        uR"(Deadline { width: parent.width; design: "%1"; date: new Date(2027, 2, 14); updateStart: new Date() })"_s
            .arg(design),
        0.6));
  }

  // The crate's loop: before its start, half-way (the new box above the open crate), with
  // the old box lifted and labelled, and at its end (arrived, or under reduce motion).
  const QString crate =
      uR"(HeroH { width: parent.width; small: %1; oldVersion: "%2"; newVersion: "%3"; updateStart: new Date(); %4 })"_s;
  for (const bool small : {true, false}) {
    const QString size = small ? u"small"_s : u"large"_s;
    const QString flag = small ? u"true"_s : u"false"_s;
    const double start = small ? 0.8 : 0.4;
    const QString usual = crate.arg(flag, u"2.4"_s, u"2.10"_s);
    r.add(at(u"HeroH"_s, size + u".start"_s, usual.arg(QString()), 0.2));
    r.add(at(u"HeroH"_s, size + u".oldLifted"_s, usual.arg(QString()), start + 9 * 0.34));
    r.add(at(u"HeroH"_s, size + u".half"_s, usual.arg(QString()), start + 4.5));
    r.add(at(u"HeroH"_s, size + u".badge"_s, usual.arg(QString()), start + 9 * 0.8));
    r.add(at(u"HeroH"_s, size + u".arrived"_s,
             crate.arg(flag, u"2.10"_s, u"2.10"_s, u"updateArrived: true"_s), 1));
    State still = at(u"HeroH"_s, size + u".reduceMotion"_s, usual.arg(QString()), 0);
    still.reduceMotion = true;
    r.add(still);
  }
  r.add(at(u"HeroH"_s, u"large.longVersion"_s,
           crate.arg(u"false"_s, u"2.4.17-beta.3"_s, u"2.10.0-rc.12+build.4567"_s, QString()),
           0.4 + 4.5));

  // The one illustration view of the screens: the crate shrunk into a narrow width, and the
  // instrument strip.
  const QString picked =
      uR"(UpdateHero { width: parent.width; design: "%1"; small: %2; oldVersion: "2.4"; newVersion: "2.10"; updateStart: new Date() })"_s;
  r.add(at(u"UpdateHero"_s, u"H.large.narrow"_s, picked.arg(u"H"_s, u"false"_s), 5, 220));
  r.add(at(u"UpdateHero"_s, u"H.small.wide"_s, picked.arg(u"H"_s, u"true"_s), 5, 440));
  r.add(at(u"UpdateHero"_s, u"I.small"_s, picked.arg(u"I"_s, u"true"_s), 3));

  r.add(at(u"ITile"_s, u"start"_s, uR"(ITile { updateStart: new Date() })"_s, 0.2, 120));
  r.add(at(u"ITile"_s, u"lit"_s, uR"(ITile { updateStart: new Date() })"_s, 4.2, 120));
}

}  // namespace screenshots

#include "illustration.moc"
