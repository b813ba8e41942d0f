// The scene the host gets: an XY scene, fresh, reporting through the gateway.
#include "SceneTest.h"

#include "bridge/JavaGateway.h"
#include "scene/CreateScene.h"

namespace palpix::test {
namespace {

class CreateSceneTest : public SceneTest {};

TEST_F(CreateSceneTest, MakesAFreshXYSceneThatReportsToTheHostAndTouchesNothing) {
    ASSERT_TRUE(start()); // a journal to show that making a scene calls no toolkit function
    const auto before = journal();

    std::unique_ptr<HapticScene> made = createScene();
    auto *xy = dynamic_cast<XYScene *>(made.get());
    ASSERT_NE(xy, nullptr);
    EXPECT_EQ(xy->sink, &sendMessage);
    EXPECT_EQ(xy->width, 0);
    EXPECT_EQ(xy->height, 0);
    EXPECT_EQ(xy->shapeId, 0u);
    EXPECT_FALSE(xy->touched);
    EXPECT_EQ(xy->circleSelected, 1);
    made.reset();
    EXPECT_EQ(journal(), before);
}

} // namespace
} // namespace palpix::test
