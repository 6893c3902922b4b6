// The converter box offscreen: its three variants' layouts, texts and bar range during a real
// conversion pass, the picture area measured before the box was ever shown, and the cancel
// question answered both ways.

#include <Magick++.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/ImageLibrary.h"
#include "panels/ConverterBox.h"
#include "platform/ProcessValues.h"
#include "platform/WindowMessages.h"
#include "platform/qt/PrivateMessageEvent.h"
#include "tests/panels/PanelFixture.h"
#include "uploadlist/UploadList.h"
#include "widgets/GradientProgress.h"
#include "widgets/OwnerDrawButton.h"

namespace {

using panels::CConverterBox;
using panels::CConverterVariant;

class ImageLibraryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { imaging::InitializeImageLibrary(""); }
};
const auto* const kImageLibrary = ::testing::AddGlobalTestEnvironment(new ImageLibraryEnvironment);

// Orange as a JPEG gives it back: within a few levels.
bool NearOrange(const QColor& color) {
  return std::abs(color.red() - 255) <= 6 && std::abs(color.green() - 165) <= 6 &&
         std::abs(color.blue()) <= 6;
}

// The box inside a parent that has not been shown, as the control keeps it until a run: its
// children get their resize events only once they become visible.
class ConverterBoxTest : public paneltest::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    platform::SetBackgroundColor(platform::kDefaultBackground);
  }

  std::unique_ptr<CConverterBox> MakeBox(int16_t controlType, int width, int height) {
    owner.control.controlType = controlType;
    owner.control.conversionSize = "640x480";
    owner.control.conversionSizeType = 2;
    auto box = std::make_unique<CConverterBox>(owner, &parent);
    box->setGeometry(0, 0, width, height);
    box->CreateWindow();
    return box;
  }

  std::string MakePhoto(const std::string& name, int width, int height) {
    const std::string path = Path(name);
    Magick::Image image(Magick::Geometry(width, height), Magick::Color("orange"));
    image.quality(90);
    image.write(path);
    return path;
  }

  void Fill(uploadlist::UploadList& list, int16_t controlType,
            const std::vector<std::string>& paths) {
    list.SetDirectoryMode(3);
    list.SetControlType(controlType);
    for (const auto& path : paths) list.Add(0, path, true);
    ASSERT_EQ(list.GetCount(), paths.size());
  }

  static QRect Geometry(const QWidget* widget) {
    return widget ? widget->geometry() : QRect(-1, -1, -1, -1);
  }

  paneltest::FakeBoxOwner owner;
  QWidget parent;
};

TEST_F(ConverterBoxTest, EachVariantLaysOutItsPanelButtonAndPicture) {
  struct Case {
    int16_t controlType;
    int width, height;
    QRect panel, button, picture;  // picture (-1, -1, -1, -1): the variant has none
  };
  const QRect none(-1, -1, -1, -1);
  const Case cases[] = {
      {0, 400, 300, {0, 0, 400, 55}, {150, 280, 100, 20}, {0, 60, 400, 215}},
      {0, 401, 50, {0, 0, 401, 55}, {150, 30, 100, 20}, {0, 60, 401, 0}},
      {1, 400, 300, {0, 88, 400, 80}, {150, 280, 100, 20}, none},
      {1, 400, 100, {0, 0, 400, 80}, {150, 80, 100, 20}, none},
      {2, 500, 40, {0, 0, 390, 40}, {395, 10, 100, 20}, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.controlType) + " " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    auto box = MakeBox(c.controlType, c.width, c.height);
    CConverterVariant* variant = box->Variant();
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant->objectName(), "CConverterBox");
    EXPECT_EQ(variant->geometry(), QRect(0, 0, c.width, c.height));
    EXPECT_EQ(Geometry(variant->Panel()), c.panel);
    EXPECT_EQ(variant->Panel()->objectName(), "progressorPanel");
    EXPECT_EQ(variant->Panel()->property("childId").toInt(), 1037);
    EXPECT_EQ(Geometry(variant->CancelButton()), c.button);
    EXPECT_EQ(variant->CancelButton()->text(), "Abbrechen");
    EXPECT_EQ(variant->CancelButton()->toolTip(), "Upload abbrechen");
    EXPECT_EQ(variant->CancelButton()->ChildId(), 1040);
    EXPECT_EQ(Geometry(variant->Picture()), c.picture);
    int width = -1, height = -1;
    box->GetPictureSize(width, height);
    EXPECT_EQ(width, c.picture == none ? 0 : c.picture.width());
    EXPECT_EQ(height, c.picture == none ? 0 : c.picture.height());
  }
}

// What the user reads and how far the bar goes, at the pump before each file's conversion and
// after the pass. Only the standard and single-image strips show a file counter; the drop zone
// writes "(Datei %d von %d)" into a label it keeps hidden.
TEST_F(ConverterBoxTest, APassShowsTheVariantsTextsAndRange) {
  struct Case {
    int16_t controlType;
    std::vector<std::string> lines;  // the visible file line at each file's first pump
    std::vector<std::string> counters;
    int range;
    int end;  // the last position, (count * 100 + 50) / count, held to the range
  };
  const Case cases[] = {
      {0, {"Konvertiere a.jpg... (1 von 2)", "Konvertiere b.jpg... (2 von 2)"}, {"", ""}, 100, 100},
      {1, {"Konvertiere a.jpg...   \r\n(1 von 1)"}, {""}, 100, 100},
      {2, {"", ""}, {"(Datei 1 von 2)", "(Datei 2 von 2)"}, 400, 125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.controlType);
    auto box = MakeBox(c.controlType, 500, 300);
    parent.resize(500, 300);
    parent.show();
    uploadlist::UploadList list;
    std::vector<std::string> photos = {MakePhoto("a.jpg", 800, 600)};
    if (c.controlType != 1) photos.push_back(MakePhoto("b.jpg", 400, 300));
    Fill(list, c.controlType, photos);
    std::vector<std::string> lines, counters, names;
    int pumps = 0;
    owner.control.onPump = [&] {
      // Two pumps per image: before and after its conversion.
      if (pumps++ % 2 != 0) return;
      CConverterVariant* variant = box->Variant();
      const QLabel* line = variant->FileLine();
      lines.push_back(line && line->isVisible() ? line->text().toStdString() : "");
      counters.push_back(box->CounterText().toStdString());
      names.push_back(box->ProgressText().toStdString());
      if (c.controlType == 2) {
        EXPECT_TRUE(variant->CounterLabel()->isHidden());
        EXPECT_TRUE(variant->NameLabel()->isHidden());
        EXPECT_TRUE(variant->PercentLabel()->isHidden());
        EXPECT_TRUE(variant->TimeCaption()->isHidden());
        EXPECT_FALSE(variant->TimeLabel()->isHidden());
      }
    };
    int kind = -1;
    std::string text;
    ASSERT_TRUE(box->Convert(list, kind, text));
    owner.control.onPump = nullptr;
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(counters, c.counters);
    if (c.controlType == 2) {
      EXPECT_EQ(names, (std::vector<std::string>{"Optimiere: a.jpg", "Optimiere: b.jpg"}));
    }
    EXPECT_EQ(box->ProgressMaximum(), c.range);
    EXPECT_EQ(box->ProgressValue(), c.end);
    if (c.controlType != 2) {
      EXPECT_EQ(box->Variant()->PercentLabel()->text().toStdString().substr(0, 10), "100 % von ");
    }
    box->Reset();
    EXPECT_EQ(box->ProgressValue(), 0);
    EXPECT_EQ(box->ProgressText(), "");
    EXPECT_EQ(box->CounterText(), "");
    parent.hide();
  }
}

// The control keeps the box hidden until the run shows it; the first thumbnail of the first pass
// must already be made for the picture area as it is laid out, not for a widget's default size.
TEST_F(ConverterBoxTest, TheFirstThumbnailIsMadeForTheRealPictureArea) {
  auto box = MakeBox(0, 400, 300);
  uploadlist::UploadList list;
  Fill(list, 0, {MakePhoto("a.jpg", 1500, 1000)});
  int kind = -1;
  std::string text;
  ASSERT_TRUE(box->Convert(list, kind, text));
  const QLabel* picture = box->Variant()->Picture();
  ASSERT_NE(picture, nullptr);
  const QPixmap shown = picture->pixmap();
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(shown.size(), QSize(322, 215));  // 1500x1000 fitted into 400x215
  EXPECT_TRUE(NearOrange(shown.toImage().pixelColor(161, 107)));
}

TEST_F(ConverterBoxTest, CancelAsksTheVariantsQuestionAndStopsThePassOnlyOnYes) {
  struct Case {
    int16_t controlType;
    const char* answer;
    const char* question;
    const char* caption;
  };
  const Case cases[] = {
      {0, "yes", "Wollen Sie den Upload-Vorgang wirklich abbrechen?", "Frage"},
      {0, "no", "Wollen Sie den Upload-Vorgang wirklich abbrechen?", "Frage"},
      {1, "no", "Wollen Sie den Upload-Vorgang wirklich abbrechen?", "Frage"},
      {2, "yes", "Wollen Sie den Upload Ihrer Fotos jetzt abbrechen?", "Upload abbrechen?"},
      {2, "no", "Wollen Sie den Upload Ihrer Fotos jetzt abbrechen?", "Upload abbrechen?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.controlType) + c.answer);
    dialogs.ClearBoxes();
    auto box = MakeBox(c.controlType, 500, 300);
    uploadlist::UploadList list;
    const std::string suffix = std::to_string(c.controlType) + c.answer;
    std::vector<std::string> photos = {MakePhoto("a" + suffix + ".jpg", 300, 200)};
    if (c.controlType != 1) photos.push_back(MakePhoto("b" + suffix + ".jpg", 300, 200));
    Fill(list, c.controlType, photos);
    int pumps = 0;
    owner.control.onPump = [&] {
      // Abbrechen pressed while the first photo is about to be converted.
      if (pumps++ != 0) return;
      dialogs.QueueAnswer(c.answer);
      box->Variant()->CancelButton()->click();
    };
    int kind = -1;
    std::string text;
    const bool yes = std::string(c.answer) == "yes";
    EXPECT_EQ(box->Convert(list, kind, text), !yes);
    owner.control.onPump = nullptr;
    EXPECT_EQ(box->IsCancelRequested(), yes);
    ASSERT_EQ(dialogs.Boxes().size(), 1u);
    EXPECT_EQ(dialogs.Boxes()[0].text, c.question);
    EXPECT_EQ(dialogs.Boxes()[0].caption, c.caption);
    EXPECT_EQ(dialogs.Boxes()[0].style, 0x24u);
    if (yes) {
      EXPECT_EQ(kind, 1);
      EXPECT_FALSE(list.Find("a" + suffix + ".jpg")->IsConverted());
    } else if (c.controlType != 1) {
      // The pass went on and converted every photo (the single image's small photo needs no
      // copy within the byte limit).
      for (const auto& photo : photos) {
        const std::string key = photo.substr(photo.rfind('/') + 1);
        EXPECT_TRUE(list.Find(key)->IsConverted()) << key;
      }
    }
  }
}

// Pictures of each variant in the middle of a pass, at a few known pixels; with
// UPLOAD_KEEP_SANDBOX set they stay in the sandbox as PNG files to be looked at.
TEST_F(ConverterBoxTest, EachVariantIsDrawnMidPass) {
  struct Case {
    int16_t controlType;
    int width, height;
    QPoint background;  // a pixel of the variant's own background
    QColor backgroundColor;
    QPoint barFilled;  // a pixel on the bar's filled part
  };
  const QColor white(255, 255, 255);
  const QColor light(0xF5, 0xF8, 0xFE);
  const Case cases[] = {
      {0, 600, 400, {3, 300}, white, {8, 12}},
      {1, 400, 300, {3, 20}, light, {8, 88 + 30}},
      {2, 500, 40, {450, 36}, light, {8, 22}},
  };
  const std::string shots = testsupport::MakeTempFolder("converter-shots");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.controlType);
    auto box = MakeBox(c.controlType, c.width, c.height);
    parent.resize(c.width, c.height);
    parent.show();
    uploadlist::UploadList list;
    const std::string suffix = std::to_string(c.controlType);
    // A photo-like picture (fractal areas) first, so the picture shows what a user would see.
    const std::string first = Path("alpen" + suffix + ".jpg");
    {
      Magick::Image image;
      image.size(Magick::Geometry(1200, 800));
      image.read("plasma:fractal");
      image.write(first);
    }
    std::vector<std::string> photos = {first};
    if (c.controlType != 1) photos.push_back(MakePhoto("strand" + suffix + ".jpg", 300, 200));
    Fill(list, c.controlType, photos);
    QImage mid;
    int pumps = 0;
    owner.control.onPump = [&] {
      if (pumps++ == 0) mid = box->grab().toImage();
    };
    int kind = -1;
    std::string text;
    ASSERT_TRUE(box->Convert(list, kind, text));
    owner.control.onPump = nullptr;
    ASSERT_FALSE(mid.isNull());
    mid.save(QString::fromStdString(shots + "/converter-" + suffix + ".png"));
    EXPECT_EQ(mid.pixelColor(c.background), c.backgroundColor);
    const QColor bar = mid.pixelColor(c.barFilled);
    EXPECT_LT(bar.red(), 60) << bar.name().toStdString();
    EXPECT_GT(bar.blue(), 70) << bar.name().toStdString();
    if (c.controlType == 0) {
      // The first photo's thumbnail fills the picture area's height, centred: 472 of its 600
      // pixels, so the white shows only at the sides.
      EXPECT_NE(mid.pixelColor(300, 60 + 315 / 2), white);
      EXPECT_NE(mid.pixelColor(70, 60 + 315 / 2), white);
      EXPECT_EQ(mid.pixelColor(60, 60 + 315 / 2), white);
    }
    parent.hide();
  }
}

// The cancel button keeps its hover look until the mouse moves over the box beside it, or a
// hover notification arrives that does not say it is kept (lParam 1).
TEST_F(ConverterBoxTest, TheCancelButtonsHoverEndsBesideIt) {
  auto box = MakeBox(0, 400, 300);
  CConverterVariant* variant = box->Variant();
  widgets::COwnerDrawButton* button = variant->CancelButton();
  auto moveOver = [](QWidget* widget, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
  };
  auto notify = [&](intptr_t lParam) {
    platform::PrivateMessageEvent message(platform::kMsgHover,
                                          static_cast<uintptr_t>(platform::kHoverCode), lParam);
    QCoreApplication::sendEvent(variant, &message);
  };
  moveOver(button, QPoint(5, 5));
  ASSERT_TRUE(button->IsHover());
  moveOver(variant, button->geometry().center());  // still over the button
  EXPECT_TRUE(button->IsHover());
  moveOver(variant, QPoint(10, 200));
  EXPECT_FALSE(button->IsHover());

  moveOver(button, QPoint(5, 5));
  notify(1);
  EXPECT_TRUE(button->IsHover());
  notify(0);
  EXPECT_FALSE(button->IsHover());
}

}  // namespace
