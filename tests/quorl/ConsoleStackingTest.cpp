// How canvases stack: document canvases stay behind all others whatever is raised; floating ones
// hand the keys they leave to the canvases beneath them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "quorl/CCanvas.h"

namespace {

// A canvas that records the keys it is offered and uses the ones it is told to.
class StackedCanvas : public CCanvas {
 public:
  StackedCanvas(const std::string& name, CConsole* console, Stacking stacking, int32_t usedKey = 0)
      : CCanvas(name, {0, 0, 100, 100}, console), usedKey_(usedKey) {
    SetStacking(stacking);
    Show();
  }
  int32_t HandleKeyDown(const CEvent& event) override {
    offered.push_back(event.key);
    return event.key == usedKey_ ? 26 : 0;
  }
  std::vector<int32_t> offered;

 private:
  int32_t usedKey_;
};

std::string Order(const CConsole& console) {
  std::string out;
  for (const CCanvas* c : console.ZOrder()) out += (out.empty() ? "" : " ") + c->Name();
  return out;
}

class ConsoleStacking : public ConsoleFixture {};

TEST_F(ConsoleStacking, DocumentCanvasesStayBehindWhateverIsRaised) {
  StackedCanvas doc("doc", console.get(), CCanvas::kStackDocument);
  StackedCanvas palette("palette", console.get(), CCanvas::kStackFloating);
  StackedCanvas dialog("dialog", console.get(), CCanvas::kStackPlain);
  StackedCanvas view("view", console.get(), CCanvas::kStackDocument);
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* order;
  };
  const Step steps[] = {
      {"as made", [] {}, "doc view palette dialog"},
      {"the document raised", [&] { doc.ToFront(); }, "view doc palette dialog"},
      {"the palette raised", [&] { palette.ToFront(); }, "view doc dialog palette"},
      {"the view placed above the document", [&] { console->PlaceAbove(&view, &doc); },
       "doc view dialog palette"},
      {"a plain canvas placed above the document", [&] { console->PlaceAbove(&dialog, &doc); },
       "doc view dialog palette"},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(Order(*console), s.order) << s.what;
  }
  EXPECT_EQ(console->CanvasAt({50, 50}), &palette) << "a press lands on the front-most canvas";
}

TEST_F(ConsoleStacking, KeysPassThroughFloatingCanvasesToTheActiveOne) {
  struct Case {
    const char* what;
    int32_t key;
    std::vector<int32_t> front, back, doc;  // the keys each was offered
  };
  // The document window uses 'D', the back palette 'B', the front palette 'F'.
  const Case cases[] = {
      {"a key the front palette uses", 'F', {'F'}, {}, {}},
      {"a key the back palette uses", 'B', {'B'}, {'B'}, {}},
      {"a key no palette uses", 'D', {'D'}, {'D'}, {'D'}},
      {"a key nobody uses", 'X', {'X'}, {'X'}, {'X'}},
  };
  for (const Case& c : cases) {
    StackedCanvas doc("doc", console.get(), CCanvas::kStackDocument, 'D');
    StackedCanvas back("back", console.get(), CCanvas::kStackFloating, 'B');
    StackedCanvas front("front", console.get(), CCanvas::kStackFloating, 'F');
    EXPECT_EQ(console->KeyCanvas(), &doc) << "the document window is the active canvas";
    CEvent key;
    key.kind = CEvent::kKeyDown;
    key.key = c.key;
    console->Dispatch(key);
    EXPECT_EQ(front.offered, c.front) << c.what;
    EXPECT_EQ(back.offered, c.back) << c.what;
    EXPECT_EQ(doc.offered, c.doc) << c.what;
  }
  // A plain canvas (a dialog) in front ends the walk: the document window behind gets nothing.
  StackedCanvas doc("doc", console.get(), CCanvas::kStackDocument, 'D');
  StackedCanvas dialog("dialog", console.get(), CCanvas::kStackPlain);
  StackedCanvas palette("palette", console.get(), CCanvas::kStackFloating);
  CEvent key;
  key.kind = CEvent::kKeyDown;
  key.key = 'D';
  console->Dispatch(key);
  EXPECT_EQ(console->KeyCanvas(), &dialog);
  EXPECT_EQ(palette.offered, std::vector<int32_t>{'D'});
  EXPECT_EQ(dialog.offered, std::vector<int32_t>{'D'});
  EXPECT_TRUE(doc.offered.empty()) << "keys went past the dialog";
}

}  // namespace
