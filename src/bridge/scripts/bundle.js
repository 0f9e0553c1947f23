(function () {
  $raw_freeze_prototype$
  $raw_pattern$
  $raw_dispatch$
  $raw_core$
  $raw_event_initialisation$
})();
