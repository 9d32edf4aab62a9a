#pragma once
// The advert bridge as far as start-up needs it: the progress screen's age notice button.
// Adverts and the other compliance screens come with the advert subsystem.

class AdvertManager {
 public:
  // Asks the publisher SDK to show its age notice.
  static void ShowAgeTip();
};
