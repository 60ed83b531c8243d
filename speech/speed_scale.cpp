#include "speech/clsmactts.h"

// Apart from the channel, so that code using the scale alone does not start the engine.
int WordsPerMinuteForSpeed(int speed) {
    return speed >= 0 ? 160 + 20 * speed : 160 + 10 * speed;
}
